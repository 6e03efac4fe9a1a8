// The nearby-peds block: the game fills it in its own layout, and the social pass reads slots 1
// to 31 of it as 32-bit handles. A game that writes 8-byte handles for 31 peds must find room
// for all of them (the sanitizer build catches a write past the block on the script's stack).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "behaviour/frame_state.h"
#include "behaviour/main_loop.h"
#include "catalogue/catalogue.h"
#include "game/natives.h"
#include "sim/host/simulator.h"

namespace {

int32_t Low32(uint64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// The ped handle of each slot the social pass asked about, in slot order: the first event query
// of each slot names its ped.
std::vector<int32_t> PedsAskedAbout(const sim::World& world, int frame) {
    std::vector<int32_t> asked;
    int queries = 0;
    for (const sim::NativeCall& call : world.Calls()) {
        if (call.frame != frame || call.hash != native_hash::HasSocialEvent) {
            continue;
        }
        if (queries % 8 == 0) {
            asked.push_back(Low32(call.args[0]));
        }
        ++queries;
    }
    return asked;
}

std::vector<int32_t> ThirtyOnePeds() {
    std::vector<int32_t> peds;
    for (int32_t handle = 101; handle <= 131; ++handle) {
        peds.push_back(handle);
    }
    return peds;
}

struct LayoutCase {
    const char* name;
    sim::NearbyLayout layout;
    std::vector<int32_t> expectedSlots;  // slots 1 to 31 as the plugin reads them
};

std::vector<LayoutCase> LayoutCases() {
    // Handles in the plugin's own 32-bit slots: slot n holds the n-th ped.
    const std::vector<int32_t> slots32 = ThirtyOnePeds();
    // The game's layout: a 32-bit size padded to 8 bytes, then 8-byte handles. Read as 32-bit
    // slots, the low halves of the first 15 handles land in the even slots 2 to 30, and the odd
    // slots hold the padding and the high halves, all zero.
    std::vector<int32_t> game64;
    for (int slot = 1; slot <= 31; ++slot) {
        game64.push_back(slot % 2 == 0 ? 101 + (slot - 2) / 2 : 0);
    }
    return {{"32-bit slots", sim::NearbyLayout::Slots32, slots32},
            {"game's 8-byte slots", sim::NearbyLayout::Game64, game64}};
}

TEST(NearbyPedsTest, TheSocialPassReadsEachSlotAsTheGameFilledIt) {
    for (const LayoutCase& layout : LayoutCases()) {
        SCOPED_TRACE(layout.name);
        sim::Simulator game;
        game.world.state.nearbyLayout = layout.layout;
        game.world.state.nearby = ThirtyOnePeds();
        game.RunFrames(3);
        for (int frame = 1; frame <= 3; ++frame) {
            EXPECT_EQ(PedsAskedAbout(game.world, frame), layout.expectedSlots) << "frame " << frame;
        }
        // The block goes out with the capacity in its first slot.
        for (const sim::NativeCall& call : game.world.Calls()) {
            if (call.hash == native_hash::GetNearbyPeds) {
                EXPECT_EQ(call.decoded, "GetNearbyPeds(1, &block, -1, -1)");
            }
        }
    }
}

// The block on the caller's side: what the game writes for 31 peds stays inside it, and the
// memory right after it is untouched.
TEST(NearbyPedsTest, TheGamesWholeAnswerFitsInTheBlock) {
    struct Guarded {
        FrameSample sample;
        std::array<unsigned char, 512> after;
    };
    for (const LayoutCase& layout : LayoutCases()) {
        SCOPED_TRACE(layout.name);
        sim::SimulatorOptions options;
        options.attach = false;
        sim::Simulator game(options);
        BuildCatalogue();
        game.world.state.nearbyLayout = layout.layout;
        game.world.state.nearby = ThirtyOnePeds();

        Guarded guarded{};
        guarded.after.fill(0xC3);
        FrameState state;
        game.world.BeginFrame();
        RunFrame(state, guarded.sample);
        game.world.EndFrame();

        for (size_t byte = 0; byte < guarded.after.size(); ++byte) {
            ASSERT_EQ(guarded.after[byte], 0xC3) << "byte " << byte << " after the block";
        }
        EXPECT_EQ(guarded.sample.nearbyPeds.slots[0], 31);
        std::vector<int32_t> read(guarded.sample.nearbyPeds.slots + 1,
                                  guarded.sample.nearbyPeds.slots + 32);
        EXPECT_EQ(read, layout.expectedSlots);
        EXPECT_EQ(PedsAskedAbout(game.world, game.world.frame), layout.expectedSlots);
        // In the game's layout the 8-byte handle of the 31st ped ends 256 bytes into the block.
        if (layout.layout == sim::NearbyLayout::Game64) {
            ASSERT_GE(sizeof guarded.sample.nearbyPeds.slots, 256U);
            int64_t last = 0;
            std::memcpy(&last, reinterpret_cast<const char*>(guarded.sample.nearbyPeds.slots) + 248,
                        sizeof last);
            EXPECT_EQ(last, 131);
        }
    }
}

}  // namespace
