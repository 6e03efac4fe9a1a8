// The benchmark binary's two modes: the benchmarks, and a check of what an idle frame and a busy
// frame ask of the game and of the heap (no timing).
#pragma once

#include <cstdint>

namespace bench {

// The frame clock advances this much at every reading: each cool-down and hold in the busy frame
// has run out by the next reading, so that both riding lines and the prompt speak in every busy
// frame.
constexpr int64_t kClockStepNanos = int64_t{20} * 1000000000;

// Registers the benchmarks, each floor before its frame: the idle and the busy frame report their
// cost against their floors.
void RegisterFrameBenchmarks();

// Returns 0 when an idle frame makes exactly the floor's native calls, as many as the tests expect,
// and no allocation, and a busy frame plays lines with no allocation either; otherwise prints what
// differs.
int CheckFrames();

}  // namespace bench
