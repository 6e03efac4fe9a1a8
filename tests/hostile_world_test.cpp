// The plugin lives in the game's process: whatever the game answers, it must not crash, corrupt
// memory, throw out of its script or grow without bound.
//
// The long run answers every native with arbitrary values for 100,000 frames (more with
// BRIMMALOCH_HOSTILE_FRAMES). It runs in this process on the simulator's script fibre: an
// exception escaping the script would end the process (see ExceptionEscapingTheScriptEndsTheGame),
// so a run that completes shows that none did; under the sanitizer builds any memory fault or
// undefined behaviour ends it too.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <set>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "behaviour/ped_info.h"
#include "catalogue/catalogue.h"
#include "game/social_events.h"
#include "sim/answers/hostile_world.h"
#include "sim/host/script_fiber.h"
#include "sim/host/simulator.h"
#include "tests/forced_draws.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BRIMMALOCH_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BRIMMALOCH_SANITIZER_HEAP 1
#endif
#endif
#if defined(BRIMMALOCH_SANITIZER_HEAP)
// The sanitizer runtimes' allocator statistics (not every compiler ships the header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the process holds on the heap now. The sanitizers bring their own allocator.
std::size_t LiveHeapBytes() {
#if defined(BRIMMALOCH_SANITIZER_HEAP)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Stands in for the console during long runs: checks every trace line against the plugin's
// message table without keeping (or allocating) anything.
class TraceChecker : public std::streambuf {
public:
    int64_t lines = 0;
    int64_t malformed = 0;
    uint64_t largestRecordCount = 0;
    char firstMalformed[160] = {};

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            Put(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        for (std::streamsize index = 0; index < count; ++index) {
            Put(text[index]);
        }
        return count;
    }

private:
    void Put(char c) {
        if (c != '\n') {
            if (length_ + 1 < sizeof line_) {
                line_[length_] = c;
            }
            ++length_;
            return;
        }
        line_[length_ < sizeof line_ ? length_ : sizeof line_ - 1] = '\0';
        Check(length_ < sizeof line_);
        length_ = 0;
        ++lines;
    }

    static bool IsInteger(const char* text) {
        if (*text == '-') {
            ++text;
        }
        if (*text == '\0') {
            return false;
        }
        for (; *text != '\0'; ++text) {
            if (*text < '0' || *text > '9') {
                return false;
            }
        }
        return true;
    }

    void Check(bool fits) {
        static const char* const kPlain[] = {
            "horse sprint",
            "HI",
            "play sound ",
            "ped greeted player",
            "player greeted ped",
            "morning",
            "evening",
            "dutch",
            "hosea",
            "bill",
            "john",
            "javier",
            "sean",
            "micah",
            "charles",
            "lenny",
            "karen",
            "tilly",
            "mary beth",
            "uncle",
            "abigail",
            "susan",
            "pearson",
            "strauss",
            "swanson",
            "kieran",
            "molly",
            "jack",
            "group greet",
            "defused by player",
            "insulted by player",
            "bump",
            "player hogtied ped",
            "stopped ambinet speech",
            "stopped scripted speech",
            "threaten",
            "dismiss",
            "dismiss2",
            "rob",
            "callout",
            "antagonize ",
        };
        static const char* const kWithNumber[] = {
            "Returned Random Number: ",
            "Varation ",
            "Greet Num that Ran: ",
            "Antagonize Num that Ran: ",
            "stopped, time since last itneract: ",
            "PedInfo Size: ",
        };
        bool known = fits && IsInteger(line_);
        for (const char* label : kPlain) {
            known = known || (fits && std::strcmp(line_, label) == 0);
        }
        for (const char* label : kWithNumber) {
            const std::size_t size = std::strlen(label);
            known =
                known || (fits && std::strncmp(line_, label, size) == 0 && IsInteger(line_ + size));
        }
        // Line and voice names are the catalogue's: capitals, digits and underscores.
        for (const char* label : {"VoiceLine ", "VoiceName "}) {
            const std::size_t size = std::strlen(label);
            if (fits && std::strncmp(line_, label, size) == 0 && line_[size] != '\0') {
                known =
                    known || std::strspn(line_ + size, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789") ==
                                 std::strlen(line_ + size);
            }
        }
        if (fits && std::strncmp(line_, "PedInfo Size: ", 14) == 0) {
            const uint64_t count = std::strtoull(line_ + 14, nullptr, 10);
            largestRecordCount = count > largestRecordCount ? count : largestRecordCount;
        }
        if (!known) {
            if (malformed == 0) {
                std::strncpy(firstMalformed, line_, sizeof firstMalformed - 1);
            }
            ++malformed;
        }
    }

    char line_[160] = {};
    std::size_t length_ = 0;
};

int HostileFrames() {
    const char* text = std::getenv("BRIMMALOCH_HOSTILE_FRAMES");
    const int frames = text != nullptr ? std::atoi(text) : 0;
    return frames > 0 ? frames : 100000;
}

TEST(HostileWorldTest, SurvivesAHundredThousandFramesOfArbitraryAnswers) {
    constexpr int kWarmUpFrames = 2000;
    const int frames = HostileFrames();
    ASSERT_GT(frames, kWarmUpFrames);

    sim::Simulator game;
    sim::HostileChoices choices(20240531);
    sim::HostileWorld hostile(choices);
    const sim::AnswersInPlace hostileGame(game.Core(), hostile);
    TraceChecker trace;
    std::cout.rdbuf(&trace);

    game.RunFrames(kWarmUpFrames);
    const std::size_t heapAfterWarmUp = LiveHeapBytes();
    const std::size_t recordBytesAfterWarmUp = pedInfos.capacity() * sizeof(PedInfo);
    game.RunFrames(frames - kWarmUpFrames);
    const std::size_t heapAtEnd = LiveHeapBytes();
    const std::size_t recordBytesAtEnd = pedInfos.capacity() * sizeof(PedInfo);

    const sim::HostileStats& stats = hostile.Stats();
    EXPECT_EQ(stats.frames, frames);
    // The run met what it was meant to meet.
    EXPECT_GT(stats.framesAllEventsFullBlock, frames / 200);
    EXPECT_GT(stats.nearbyBlocksSlots32, frames / 4);
    EXPECT_GT(stats.nearbyBlocksGame64, frames / 4);
    EXPECT_GT(stats.nearbyBlocksLeftAlone, frames / 20);
    EXPECT_GT(stats.targetsReportedSlotUnwritten, frames / 10);
    EXPECT_GT(stats.targetsReportedSlotWritten, frames / 10);
    EXPECT_GT(stats.clockAnswersOutOfRange, 20);
    EXPECT_GT(stats.speedsNotFinite, 1000);
    EXPECT_GT(stats.speedsNegative, 100);
    EXPECT_GT(stats.speechRequests, frames);
    EXPECT_EQ(stats.eventQueriesOutOfOrder, 0);
    EXPECT_FALSE(stats.handleTableOverflow);

    // One record per distinct handle that took part in a greeting or an insult, and no other.
    EXPECT_EQ(pedInfos.size(), hostile.ExpectedRecordCount());
    EXPECT_LE(pedInfos.size(),
              sim::HostileWorld::kPoolSize + 1 +
                  static_cast<std::size_t>(frames / sim::HostileWorld::kFramesPerNewcomer));
    std::set<int32_t> handles;
    for (const PedInfo& info : pedInfos) {
        EXPECT_TRUE(hostile.ExpectsRecordFor(info.ped)) << info.ped;
        EXPECT_TRUE(handles.insert(info.ped).second) << "two records for " << info.ped;
        EXPECT_GE(info.antagonizeNum, 1);
        EXPECT_LE(info.antagonizeNum, 4);
    }

    // Nothing but the records grows: a byte a frame would show as tens of kilobytes here.
    const std::ptrdiff_t heapGrowth =
        static_cast<std::ptrdiff_t>(heapAtEnd) - static_cast<std::ptrdiff_t>(heapAfterWarmUp);
    const std::ptrdiff_t recordGrowth = static_cast<std::ptrdiff_t>(recordBytesAtEnd) -
                                        static_cast<std::ptrdiff_t>(recordBytesAfterWarmUp);
    EXPECT_LE(heapGrowth, recordGrowth + 4096);

    EXPECT_GT(trace.lines, frames);
    EXPECT_EQ(trace.malformed, 0) << "first: \"" << trace.firstMalformed << "\"";
    EXPECT_LE(trace.largestRecordCount, pedInfos.size());
    EXPECT_GT(trace.largestRecordCount, 0U);
}

// Each answer is one the game may give; the plugin's reaction to it is the one the game sees.
struct ExtremeSpeedCase {
    const char* name;
    float speed;
    std::vector<std::string> trace;
};

TEST(HostileWorldTest, TimesAStopOnlyAtASpeedAboveTenWhateverTheGameReports) {
    const std::vector<ExtremeSpeedCase> cases = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), {}},
        {"negative NaN", -std::numeric_limits<float>::quiet_NaN(), {}},
        {"minus infinity", -std::numeric_limits<float>::infinity(), {}},
        {"negative", -50.0F, {}},
        {"exactly ten", 10.0F, {}},
        {"infinity", std::numeric_limits<float>::infinity(), {"HI", "0"}},
        {"largest", std::numeric_limits<float>::max(), {"HI", "0"}},
    };
    for (const ExtremeSpeedCase& test : cases) {
        SCOPED_TRACE(test.name);
        sim::Simulator game;
        game.world.state.playerOnMount = true;
        game.world.state.mount = 7;
        game.world.state.mountSpeed = test.speed;
        game.world.state.controlsHeld = {"INPUT_HORSE_STOP"};
        game.RunFrame();
        EXPECT_EQ(game.world.TraceOfFrame(1), test.trace);
    }
}

// The clock natives answer hours and minutes out of any sensible range: the greeting then is the
// ordinary one, with no time-of-day draw, except where the hour alone puts it in a window.
struct ClockCase {
    int32_t hour;
    int32_t minute;
    const char* timeOfDay;  // the label of the time-of-day greeting, or "" for none
};

TEST(HostileWorldTest, GreetsByTheClockOnlyInsideItsWindowsWhateverTheClockReports) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const std::vector<ClockCase> cases = {
        {-1, 0, ""},         {24, 0, ""},           {99, 45, ""},       {kMin, kMin, ""},
        {kMax, kMax, ""},    {5, kMin, ""},         {5, 99, "morning"}, {5, kMax, "morning"},
        {20, -7, "evening"}, {11, kMin, "morning"},
    };
    for (const ClockCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.hour) + ":" + std::to_string(test.minute));
        sim::Simulator game;
        game.world.state.hour = test.hour;
        game.world.state.minute = test.minute;
        game.world.state.peds[5] = sim::Ped{5, "Stranger", "A_M_M_stranger"};
        game.world.state.nearby = {5};
        game.world.state.events[5] = {PlayerGreetedPed};
        // A time-of-day coin, where one is tossed, picks its line; the entry and variation draws
        // follow from the seed.
        if (test.timeOfDay[0] != '\0') {
            game.world.ForceDraws({{2, 1}});
        }
        game.RunFrame();
        social::ExpectForcedDrawsUsed(game.world);
        const std::vector<std::string> trace = game.world.TraceOfFrame(1);
        ASSERT_GE(trace.size(), 2U);
        EXPECT_EQ(trace[0], "player greeted ped");
        if (test.timeOfDay[0] == '\0') {
            // The greeting's draw and three lines, its stage and the count of records.
            EXPECT_EQ(trace.size(), 7U);
            EXPECT_EQ(std::count(trace.begin(), trace.end(), "morning") +
                          std::count(trace.begin(), trace.end(), "evening"),
                      0);
        } else {
            ASSERT_EQ(trace.size(), 9U);
            EXPECT_EQ(trace[1], "Returned Random Number: 1");
            EXPECT_EQ(trace[2], test.timeOfDay);
        }
    }
}

// A target query may report a target and leave the entity slot as it was: the plugin then asks
// about entity 0, never about an earlier frame's target.
TEST(HostileWorldTest, TargetReportedWithoutItsSlotIsEntityZero) {
    sim::Simulator game;
    game.world.state.peds[77] = sim::Ped{77, "Target", "A_M_M_target"};
    game.world.state.lockOn.entity = 77;
    game.RunFrame();
    game.world.state.lockOn.writesSlot = false;
    game.RunFrame();
    const std::vector<std::string> calls = game.world.CallsOfFrame(2);
    const std::vector<std::string> expectedTail = {
        "GetLockOnEntity(0, &block) -> 1",
        "IsEntityPed(0) -> 0",
    };
    ASSERT_GE(calls.size(), expectedTail.size());
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), expectedTail);
}

// A ped whose greeting count has reached the top of its range: one more greeting must not be
// undefined behaviour. The count goes round to the lowest value, which later answers as any
// stage past the third does.
TEST(HostileWorldTest, GreetingCountAtTheTopOfItsRangeGoesRound) {
    sim::Simulator game;
    game.world.state.peds[5] = sim::Ped{5, "Stranger", "A_M_M_stranger"};
    game.world.state.nearby = {5};
    game.RunFrame();
    pedInfos.push_back(PedInfo{5, false, std::numeric_limits<int32_t>::max(), 1});
    game.world.state.events[5] = {PedGreetedPlayer, PlayerGreetedPed};
    game.RunFrame();
    const std::vector<std::string> trace = game.world.TraceOfFrame(2);
    ASSERT_EQ(trace.size(), 8U);
    EXPECT_EQ(trace[0], "ped greeted player");
    EXPECT_EQ(trace[6], "Greet Num that Ran: -2147483648");
    ASSERT_EQ(game.world.Spoken().size(), 1U);
    const std::string spoken = game.world.Spoken()[0].line;
    EXPECT_TRUE(
        std::any_of(goodbyeLines.begin(), goodbyeLines.end(),
                    [&spoken](const VoiceLineEntry& entry) { return entry.VoiceLine == spoken; }))
        << spoken;
}

void ThrowingScript() {
    throw std::runtime_error("escaped the script");
}

void RunThrowingScript() {
    sim::ScriptFiber fiber(&ThrowingScript);
    fiber.Resume();
    std::_Exit(0);  // not reached: the exception cannot be caught outside the fibre
}

// What makes the long run a proof: an exception that escapes a script on the fibre cannot reach
// the driver, and ends the process.
TEST(HostileWorldDeathTest, ExceptionEscapingTheScriptEndsTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            try {
                RunThrowingScript();
            } catch (...) {
                std::_Exit(0);
            }
        },
        "");
}

}  // namespace
