// A busy frame's world: the player rides at speed holding the stop control (and urging the horse
// on), each of 31 nearby peds reports one social event, and the player targets a human ped and
// presses the rob prompt on it. The game's own speech is playing on the player ped.
#pragma once

#include <cstdint>

#include "behaviour/frame_state.h"

namespace bench {

// The nearby peds the busy world reports, and the targeted ped.
constexpr int32_t kFirstNearbyPed = 1001;
constexpr int32_t kTargetedPed = 3000;

// Installs the busy world as the host's answer and starts a new tally.
void EnterBusyWorld();
// The set-up of every busy run: the catalogue, a fresh clock and no ped records, the busy world
// installed, and the first two frames, which meet the peds and grow their records, already run.
void StartBusyFrames(FrameState& state, FrameSample& sample);
// Back to answering every native with 0.
void LeaveBusyWorld();

struct BusyTally {
    uint64_t linesPlayed;
    // Heap allocations since the world was installed.
    uint64_t allocations;
};

BusyTally ReadBusyTally();

}  // namespace bench
