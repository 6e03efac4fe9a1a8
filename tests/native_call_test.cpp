// The native-call protocol as the game sees it: how arguments fill their 64-bit slots and how
// results are read back from the result slot.
#include <gtest/gtest.h>

#include <cstring>

#include "game/natives.h"
#include "sim/host/simulator.h"
#include "tests/natives_answered.h"

namespace {

sim::SimulatorOptions Unattached() {
    sim::SimulatorOptions options;
    options.attach = false;
    return options;
}

TEST(NativeCallTest, PushesThirtyTwoBitValuesZeroExtendedAndPointersWhole) {
    sim::Simulator game(Unattached());
    const char* voice = "arthur";
    GetNearbyPeds(-1, nullptr, -1, 0x7FFFFFFF);
    SetAmbientVoiceName(-2147483647 - 1, voice);

    const auto& calls = game.world.Calls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].hash, native_hash::GetNearbyPeds);
    ASSERT_EQ(calls[0].argCount, 4);
    EXPECT_EQ(calls[0].args[0], 0x00000000FFFFFFFFULL);
    EXPECT_EQ(calls[0].args[1], 0ULL);
    EXPECT_EQ(calls[0].args[2], 0x00000000FFFFFFFFULL);
    EXPECT_EQ(calls[0].args[3], 0x000000007FFFFFFFULL);
    ASSERT_EQ(calls[1].argCount, 2);
    EXPECT_EQ(calls[1].args[0], 0x0000000080000000ULL);
    EXPECT_EQ(calls[1].args[1], reinterpret_cast<uintptr_t>(voice));
    EXPECT_EQ(calls[1].decoded, "SetAmbientVoiceName(-2147483648, \"arthur\")");
}

TEST(NativeCallTest, ReadsIntAndFloatFromTheLowHalfAndTextHandlesWhole) {
    sim::Simulator game(Unattached());
    uint64_t answer = 0;
    const testing_game::NativesAnswered answers(game.Core(),
                                                [&answer](sim::NativeCall&) { return answer; });

    answer = 0xDEADBEEF'FFFFFFFEULL;  // garbage in the high half
    EXPECT_EQ(GetPlayerPed(), -2);
    answer = 0x12345678'41200000ULL;  // 10.0f in the low half
    EXPECT_EQ(GetEntitySpeed(7), 10.0F);
    answer = 0x00000001'00000000ULL;  // a boolean whose low half is zero is false
    EXPECT_EQ(IsPedOnMount(1), 0);
    answer = 0x8000'0000'0000'1234ULL;
    EXPECT_EQ(MakeVarString(10, "LITERAL_STRING", "Brimmaloch"), 0x8000'0000'0000'1234ULL);
}

}  // namespace
