// The draws behind every coin toss and line choice, and the elapsed times behind every cool-down.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/host/simulator.h"
#include "speech/clock.h"
#include "speech/random.h"
#include "tests/forced_draws.h"

namespace {

sim::SimulatorOptions Unattached(uint64_t seed) {
    sim::SimulatorOptions options;
    options.attach = false;
    options.seed = seed;
    return options;
}

TEST(RandomIndexTest, ABoundOfOneGivesZeroAndStillTracesIt) {
    for (uint64_t seed : {1ULL, 2ULL, 77ULL, 123456789ULL}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        sim::Simulator game(Unattached(seed));
        EXPECT_EQ(RandomIndex(1), 0);
        EXPECT_EQ(RandomIndex(1), 0);
        const std::vector<std::string> expected = {"Returned Random Number: 0",
                                                   "Returned Random Number: 0"};
        EXPECT_EQ(game.world.AllTrace(), expected);
    }
    // It reads the random device like any other draw: the next draw gets the next value.
    sim::Simulator game(Unattached(9));
    game.world.ForceDraws({{1, 0}, {1000, 777}});
    EXPECT_EQ(RandomIndex(1), 0);
    EXPECT_EQ(RandomIndex(1000), 777);
    social::ExpectForcedDrawsUsed(game.world);
}

// The bounds the reactions use (coin tosses of 2, 3 and 8) and the sizes of the largest lists.
TEST(RandomIndexTest, StaysBelowItsBoundAndReachesEveryValue) {
    sim::Simulator game(Unattached(2024));
    for (uint32_t bound : {2U, 3U, 8U, 27U, 37U}) {
        SCOPED_TRACE("bound " + std::to_string(bound));
        game.world.ClearLog();
        std::vector<int> seen(bound, 0);
        const int draws = static_cast<int>(bound) * 60;
        for (int draw = 0; draw < draws; ++draw) {
            const int32_t value = RandomIndex(bound);
            ASSERT_GE(value, 0);
            ASSERT_LT(value, static_cast<int32_t>(bound));
            ++seen[static_cast<size_t>(value)];
        }
        for (uint32_t value = 0; value < bound; ++value) {
            // Uniform: about 60 each; far fewer means a value is favoured or starved.
            EXPECT_GT(seen[value], 20) << "value " << value;
            EXPECT_LT(seen[value], 120) << "value " << value;
        }
        // One trace line per draw, holding the drawn number.
        const std::vector<std::string> trace = game.world.AllTrace();
        ASSERT_EQ(trace.size(), static_cast<size_t>(draws));
        EXPECT_EQ(trace.front().rfind("Returned Random Number: ", 0), 0U);
    }
}

// Each draw seeds a fresh mt19937 with one read of the random device and takes the standard
// uniform distribution over it: the device value alone decides the number.
TEST(RandomIndexTest, EachDrawComesFromOneFreshlySeededGenerator) {
    sim::Simulator game(Unattached(5));
    game.world.ForceDraws({{8, 5}, {8, 0}, {8, 7}, {3, 1}, {37, 36}});
    EXPECT_EQ(RandomIndex(8), 5);
    EXPECT_EQ(RandomIndex(8), 0);
    EXPECT_EQ(RandomIndex(8), 7);
    EXPECT_EQ(RandomIndex(3), 1);
    EXPECT_EQ(RandomIndex(37), 36);
    const std::vector<std::string> expected = {
        "Returned Random Number: 5", "Returned Random Number: 0",  "Returned Random Number: 7",
        "Returned Random Number: 1", "Returned Random Number: 36",
    };
    EXPECT_EQ(game.world.AllTrace(), expected);
    social::ExpectForcedDrawsUsed(game.world);
}

// Whatever the device gives, the draw is what std::mt19937 seeded with that value and the
// standard distribution give: the simulated world works each draw out that way on its side.
TEST(RandomIndexTest, EveryDrawIsStdMt19937sDrawOfTheDeviceValue) {
    sim::Simulator game(Unattached(77));
    for (const uint32_t bound : {1U, 2U, 3U, 8U, 37U, 0x80000001U, 0xFFFFFFFFU}) {
        SCOPED_TRACE("bound " + std::to_string(bound));
        game.world.ClearLog();
        std::vector<uint32_t> drawn;
        for (int draw = 0; draw < 500; ++draw) {
            drawn.push_back(static_cast<uint32_t>(DrawBelow(bound)));
        }
        const std::vector<sim::Draw>& answered = game.world.Draws();
        ASSERT_EQ(answered.size(), drawn.size());
        for (size_t draw = 0; draw < drawn.size(); ++draw) {
            ASSERT_EQ(drawn[draw], answered[draw].result) << "draw " << draw;
        }
    }
}

TEST(RandomIndexTest, TheVariationDrawIsTheSameDrawWithoutATraceLine) {
    sim::Simulator game(Unattached(5));
    game.world.ForceDraws({{27, 26}, {4, 2}});
    EXPECT_EQ(DrawBelow(27), 26);
    EXPECT_EQ(DrawBelow(4), 2);
    EXPECT_EQ(DrawBelow(1), 0);
    EXPECT_TRUE(game.world.AllTrace().empty());
    social::ExpectForcedDrawsUsed(game.world);
}

TEST(ElapsedTimeTest, WholeSecondsAndMillisecondsAreTruncatedTowardZero) {
    constexpr int64_t kSecond = 1000000000;
    constexpr int64_t kMillisecond = 1000000;
    struct Case {
        int64_t since;
        int64_t now;
        int32_t seconds;
        int32_t milliseconds;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0},
        {5 * kSecond, 5 * kSecond + 15900 * kMillisecond, 15, 15900},
        {5 * kSecond, 5 * kSecond + 16 * kSecond - 1, 15, 15999},
        {5 * kSecond, 21 * kSecond, 16, 16000},
        {kSecond, kSecond + 250900000, 0, 250},
        {kSecond, kSecond + 251 * kMillisecond - 1, 0, 250},
        {kSecond, kSecond + 251 * kMillisecond, 0, 251},
        {kSecond, kSecond + 5999 * kMillisecond, 5, 5999},
        // From "never" (0) the elapsed time is the clock's whole reading.
        {0, 1000 * kSecond + 16666667, 1000, 1000016},
        // Toward zero, not toward minus infinity.
        {15900 * kMillisecond, 0, -15, -15900},
    };
    for (const Case& elapsed : cases) {
        SCOPED_TRACE(std::to_string(elapsed.since) + " -> " + std::to_string(elapsed.now));
        EXPECT_EQ(WholeSecondsSince(elapsed.since, elapsed.now), elapsed.seconds);
        EXPECT_EQ(WholeMillisecondsSince(elapsed.since, elapsed.now), elapsed.milliseconds);
    }
}

TEST(ElapsedTimeTest, TheClockIsTheProcessSteadyClockInNanoseconds) {
    sim::Simulator game(Unattached(1));
    game.world.clockNanos = 123456789012345LL;
    EXPECT_EQ(MonotonicNow(), 123456789012345LL);
    game.world.clockNanos += 16666667;
    EXPECT_EQ(MonotonicNow(), 123456805679012LL);
}

}  // namespace
