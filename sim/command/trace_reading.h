// Reading the plugin's trace back, for the transcript and the timeline.
#pragma once

#include <string>

#include "behaviour/own_voice.h"

namespace sim {

// Whether a trace line tells that the plugin cut the game's own speech.
inline bool CutsOwnSpeech(const std::string& line) {
    return line == kAmbientCutTrace || line == kScriptedCutTrace ||
           line.rfind(kWindowCutTrace, 0) == 0;
}

}  // namespace sim
