// Turns a recording into a scenario that `brimmaloch-sim run` plays with the same lines: the
// peds by handle with what the game said of them, each frame's state and inputs as the game's
// answers show them, the random device's values as forced draws, and the clock's real time per
// frame. What a scenario cannot hold is said, never dropped silently.
#pragma once

#include <string>
#include <vector>

#include "sim/replay/recording_reader.h"

namespace sim {

struct ImportedScenario {
    std::string scenario;            // the scenario file's text (JSON)
    std::vector<std::string> notes;  // what the scenario could not hold, for standard error
};

ImportedScenario ImportRecording(RecordingReader& reader);

}  // namespace sim
