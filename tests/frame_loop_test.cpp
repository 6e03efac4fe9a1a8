// The frame loop as the game sees it: the start-up once, then one pass per frame ending in a wait.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/simulator.h"

namespace {

std::vector<std::string> IdleFrameCalls() {
    std::vector<std::string> calls = {
        "GetPlayerPed() -> 1",  "GetPlayerId() -> 0",
        "GetPlayerPed() -> 1",  "GetNearbyPeds(1, &block, -1, -1)",
        "IsPedOnMount(1) -> 0",
    };
    for (int slot = 1; slot <= 31; ++slot) {
        for (int kind : {53, 52, 54, 64, 32, 54, 10, 29}) {
            calls.push_back("HasSocialEvent(0, 0, " + std::to_string(kind) + ", 1) -> 0");
        }
    }
    calls.push_back("IsPedInCombat(1, 0) -> 0");
    calls.push_back("GetLockOnEntity(0, &block) -> 0");
    calls.push_back("GetFreeAimEntity(0, &block) -> 0");
    calls.push_back("SetAmbientVoiceName(1, \"sadie_adler\")");
    return calls;
}

TEST(FrameLoopTest, StartsUpOnceThenRunsIdleFrames) {
    sim::Simulator game;
    game.RunFrames(3);

    std::vector<std::string> expected = {
        "MakeVarString(10, \"LITERAL_STRING\", \"Brimmaloch\") -> 0x5000",
        "MakeVarString(10, \"LITERAL_STRING\", \"by Quillith\") -> 0x5001",
        "ShowTitleCard({1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, \"Brimmaloch\", \"by "
        "Quillith\", 0, 0, 0, 0, 0}, 1, 1)",
        "GetPlayerPed() -> 1",
        "PedCall77FF8D35(1, 12, 0)",
    };
    const std::vector<std::string> idle = IdleFrameCalls();
    expected.insert(expected.end(), idle.begin(), idle.end());
    EXPECT_EQ(game.world.CallsOfFrame(1), expected);
    EXPECT_EQ(game.world.CallsOfFrame(2), idle);
    EXPECT_EQ(game.world.CallsOfFrame(3), idle);
    EXPECT_EQ(idle.size(), 257U);
    EXPECT_TRUE(game.world.AllTrace().empty());
}

TEST(FrameLoopTest, EveryFrameEndsInAWaitOfZero) {
    sim::Simulator game;
    game.RunFrames(2);
    std::vector<std::string> host;
    for (const sim::LogEntry& entry : game.world.Log()) {
        if (entry.kind == sim::LogEntry::Kind::Host) {
            host.push_back(std::to_string(entry.frame) + " " + entry.text);
        }
    }
    const std::vector<std::string> expected = {
        "0 DllMain(process attach)", "0 scriptRegister", "0 keyboardHandlerRegister",
        "1 scriptWait(0)",           "2 scriptWait(0)",
    };
    EXPECT_EQ(host, expected);
}

TEST(FrameLoopTest, EchoedTraceReachesWhatStandardOutputWroteToBefore) {
    std::ostringstream terminal;
    std::streambuf* const saved = std::cout.rdbuf(terminal.rdbuf());
    {
        sim::SimulatorOptions options;
        options.echoTrace = &std::cout;
        sim::Simulator game(options);
        game.world.state.peds[101] = sim::Ped{101, "Lenny", "CS_lenny"};
        game.world.state.nearby = {101};
        game.world.state.events[101] = {29};
        game.RunFrame();
        EXPECT_EQ(game.world.AllTrace(), std::vector<std::string>{"player hogtied ped"});
    }
    std::cout.rdbuf(saved);
    EXPECT_EQ(terminal.str(), "player hogtied ped\n");
}

}  // namespace
