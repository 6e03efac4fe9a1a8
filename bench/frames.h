// The benchmarks of a frame, and what they and the frame checks (frame_checks.cpp) share.
#pragma once

#include <cstdint>

#include "behaviour/main_loop.h"
#include "plugin/player_controls.h"

namespace bench {

// One pass of the script's loop without its wait: the player's keys between frames (none
// pressed, Sadie on), then the frame.
inline void RunIdlePass(FrameState& state, FrameSample& sample) {
    if (RunPlayerControls(state)) {
        RunFrame(state, sample);
    }
}

// The frame clock advances this much at every reading: each cool-down and hold in the busy frame
// has run out by the next reading, so that both riding lines and the prompt speak in every busy
// frame.
constexpr int64_t kClockStepNanos = int64_t{20} * 1000000000;

// A recorded idle frame reads the clock once, in the voice step (the recorder's write timer reads
// the tick count, which follows this clock): at this step a frame takes a shade over 1/60 s, as
// at 60 frames a second, and the recorder writes once every 60 frames.
constexpr int64_t kRecordedClockStepNanos = 16666667;

// The combination the idle frame with buttons has set, as Brimmaloch.ini writes it.
inline constexpr const char* kIdleToggleButtons = "DPadDown + RS";

// Registers the benchmarks, each floor before its frame: the idle and the busy frame report their
// cost against their floors.
void RegisterFrameBenchmarks();

}  // namespace bench
