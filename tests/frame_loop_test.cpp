// The frame loop as the game sees it: the start-up once, then one pass per frame ending in a wait.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/host/simulator.h"
#include "tests/expected_calls.h"

namespace {

// Frame 1 must hold the start-up calls followed by a whole idle pass, and frames 2 and 3 the idle
// pass alone, so a start-up that ran again would fail here.
TEST(FrameLoopTest, StartsUpOnceThenRunsIdleFrames) {
    sim::Simulator game;
    game.RunFrames(3);

    std::vector<std::string> first = expected::StartupCalls();
    const std::vector<std::string> idle = expected::IdleFrameCalls();
    first.insert(first.end(), idle.begin(), idle.end());
    EXPECT_EQ(game.world.CallsOfFrame(1), first);
    EXPECT_EQ(game.world.CallsOfFrame(2), idle);
    EXPECT_EQ(game.world.CallsOfFrame(3), idle);
    // 5 sample calls, 31 slots of 8 asks and 4 closing calls: 5 + 248 + 4 = 257.
    EXPECT_EQ(idle.size(), expected::kIdleFrameCallCount);
    EXPECT_TRUE(game.world.AllTrace().empty());
}

TEST(FrameLoopTest, EveryFrameEndsInAWaitOfZero) {
    sim::Simulator game;
    game.RunFrames(2);
    std::vector<std::string> host;
    // Filtering keeps the log's order; entries of frame 0 come from the load, before the first
    // pass.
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
    // The buffer must be put back before terminal is destroyed, or std::cout would keep a dangling
    // pointer.
    std::streambuf* const saved = std::cout.rdbuf(terminal.rdbuf());
    {
        // The inner scope destroys the simulator while std::cout still writes to terminal, so the
        // restore below comes last.
        sim::SimulatorOptions options;
        options.echoTrace = &std::cout;
        sim::Simulator game(options);
        game.world.state.peds[101] = sim::Ped{101, "Lenny", "CS_lenny"};
        game.world.state.nearby = {101};
        game.world.state.events[101] = {PlayerHogtiedPed};
        game.RunFrame();
        EXPECT_EQ(game.world.AllTrace(), std::vector<std::string>{"player hogtied ped"});
    }
    std::cout.rdbuf(saved);
    EXPECT_EQ(terminal.str(), "player hogtied ped\n");
}

}  // namespace
