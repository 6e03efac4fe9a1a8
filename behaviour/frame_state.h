// What the frame loop keeps from one frame to the next, and what it samples afresh each frame.
#pragma once

#include <cstdint>
#include <string>

struct FrameState {
    // Riding: the giddy-up and whoa cool-downs and the timed hold of the stop control.
    bool sprintLatch = false;
    int64_t sprintLineTime = 0;
    bool whoaLatch = false;
    int64_t whoaLineTime = 0;
    bool stopHoldActive = false;
    int64_t stopHoldStart = 0;
    // The latest lock-on interaction; opens the window in which the game's own speech is cut.
    int64_t lastInteractTime = 0;
    // "F" after the antagonize prompt, until the next insult reaction consumes it.
    std::string antagonizeMark;
};

// The nearby-peds block handed to the game: slot 0 is the capacity (31), slots 1 to 31 are read
// as ped handles. The game's own layout for this native is a 32-bit size padded to 8 bytes and
// then 64-bit handle slots, 256 bytes for 31 peds, so the block is sized for that with room to
// spare: a block of just 32 ints would let the game write past it on the script's stack.
struct NearbyPeds {
    static constexpr int32_t kCapacity = 31;
    static constexpr int kSlotCount = 80;
    alignas(8) int32_t slots[kSlotCount];
};

struct FrameSample {
    int32_t playerPed = 0;
    int32_t playerId = 0;
    NearbyPeds nearbyPeds{};
};
