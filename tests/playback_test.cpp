// Speaking a line as the game sees it: the stop request, the draws, the trace and the speech
// block the game reads, and which entries and variations are ever asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "sim/host/simulator.h"
#include "sim/world/joaat.h"
#include "speech/playback.h"
#include "speech/random.h"
#include "tests/expected_calls.h"
#include "tests/forced_draws.h"

namespace {

using expected::HashCall;
using expected::HashHex;
using expected::PlaybackCalls;
using expected::PlaybackTrace;
using expected::SpeechCall;

constexpr const char* kParamsName = expected::kSpeechParamsName;

// Calls and trace lines together, in the order they happened.
std::vector<std::string> Transcript(const sim::World& world) {
    // Entries of any other kind are dropped, and log order is kept. The "call " and "trace "
    // prefixes tell the two kinds apart, so one comparison checks the texts and how they
    // interleave.
    std::vector<std::string> lines;
    for (const sim::LogEntry& entry : world.Log()) {
        if (entry.kind == sim::LogEntry::Kind::Call) {
            lines.push_back("call " + entry.text);
        } else if (entry.kind == sim::LogEntry::Kind::Trace) {
            lines.push_back("trace " + entry.text);
        }
    }
    return lines;
}

// Leaves a pattern where the next call's locals will lie, so that a speech block with unwritten
// bytes shows them instead of a lucky zero.
void FillStackArea() {
    // The volatile elements force all 16384 stores to happen. Without that, the compiler could
    // drop writes to an array that nobody reads, and the stack would stay unpainted.
    volatile unsigned char area[16384];
    for (volatile unsigned char& byte : area) {
        byte = 0xA5;
    }
}
// The pointer itself is volatile, so the compiler has to load it and make a real call. If the
// function were inlined, the array could become part of the caller's own frame instead of lying
// where the next callee puts its locals.
void (*volatile paintStack)() = FillStackArea;

// The plugin loaded, its script not yet run: playbacks are called as the reactions call them.
class PlaybackTest : public ::testing::Test {
protected:
    // The game member is constructed before this body runs, so the catalogue is built with the
    // simulated game already in place.
    PlaybackTest() : game(Options()) { BuildCatalogue(); }
    void TearDown() override { social::ExpectForcedDrawsFit(game.world); }

    // Static because it is called while the game member is still being initialised. The fixed seed
    // keeps the tests that count unforced draws from depending on a seed that changes between
    // runs.
    static sim::SimulatorOptions Options() {
        sim::SimulatorOptions options;
        options.attach = false;
        options.seed = 31;
        return options;
    }

    sim::Simulator game;
};

// With one entry and one variation both draws have a single possible result, so no draw is forced.
// Handle 9, where other tests expect speaker 1, shows that the speaker comes from the world's
// player ped.
TEST_F(PlaybackTest, OneEntryWithOneVariationIsSpokenWithTheWholeSequence) {
    game.world.state.playerPed = 9;
    const CategoryList lines = {{"PLAYER_FOLLOWING", "SADIE_ADLER", {2}}};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Clearing also empties the spoken lines, which is why each round can expect exactly one.
        game.world.ClearLog();
        // This has to stay directly before the playback, since any call placed in between could
        // overwrite the painted stack.
        paintStack();
        PlayRandomLine(lines);

        // The trace lines split the five calls: two come before the first trace line and three
        // after the last. The texts are compared exactly, "Varation" included.
        const std::vector<std::string> calls =
            PlaybackCalls(9, "PLAYER_FOLLOWING", "SADIE_ADLER", 2, 0);
        const std::vector<std::string> expected = {
            "call " + calls[0],
            "call " + calls[1],
            "trace Returned Random Number: 0",
            "trace VoiceLine PLAYER_FOLLOWING",
            "trace VoiceName SADIE_ADLER",
            "trace Varation 2",
            "call " + calls[2],
            "call " + calls[3],
            "call " + calls[4],
        };
        EXPECT_EQ(Transcript(game.world), expected);

        ASSERT_EQ(game.world.Spoken().size(), 1U);
        const sim::SpokenLine& spoken = game.world.Spoken()[0];
        EXPECT_EQ(spoken.speaker, 9);
        EXPECT_EQ(spoken.line, "PLAYER_FOLLOWING");
        EXPECT_EQ(spoken.voice, "SADIE_ADLER");
        EXPECT_EQ(spoken.variation, 2);
        // The cast compares bit patterns, so a hash with its top bit set still matches if the
        // field holds it as a signed number.
        EXPECT_EQ(static_cast<uint32_t>(spoken.paramsHash), JoaatHash(kParamsName));
        EXPECT_EQ(spoken.listener, 0);
        EXPECT_EQ(spoken.optionA, 1);
        EXPECT_EQ(spoken.optionB, 0);
        // A block field written only in its low 32 bits would leave painted 0xA5 bytes in its high
        // half, so zero here means that the full width was written.
        for (size_t half = 0; half < spoken.highHalves.size(); ++half) {
            EXPECT_EQ(spoken.highHalves[half], 0U) << "high half " << half;
        }
    }
}

// A drawn position selects that entry, and a drawn variation index that number of the entry,
// for every entry of the catalogue.
TEST_F(PlaybackTest, TheDrawnPositionAndVariationAreTheOnesSpoken) {
    for (const NamedCategoryList& list : categoryLists) {
        const CategoryList& lines = *list.lines;
        for (size_t position = 0; position < lines.size(); ++position) {
            const VoiceLineEntry& entry = lines[position];
            // Varies the chosen index along the list: with 4 variations, position 1 gives 7 % 4 =
            // 3 and position 2 gives 14 % 4 = 2. Each catalogue entry needs at least one
            // variation, or this divides by zero.
            const size_t variationIndex = (position * 7) % entry.Variations.size();
            SCOPED_TRACE(std::string(list.name) + "[" + std::to_string(position) + "]");
            game.world.ClearLog();
            // Each pair is the range of a draw and the value it returns. The order matters: the
            // position in the list is drawn first, then the index into that entry's variations.
            game.world.ForceDraws(
                {{static_cast<uint32_t>(lines.size()), static_cast<uint32_t>(position)},
                 {static_cast<uint32_t>(entry.Variations.size()),
                  static_cast<uint32_t>(variationIndex)}});
            PlayRandomLine(lines);
            ASSERT_EQ(game.world.Spoken().size(), 1U);
            const sim::SpokenLine& spoken = game.world.Spoken()[0];
            EXPECT_EQ(spoken.line, entry.VoiceLine);
            EXPECT_EQ(spoken.voice, entry.VoiceName);
            EXPECT_EQ(spoken.variation, entry.Variations[variationIndex]);
            EXPECT_EQ(game.world.AllTrace(),
                      PlaybackTrace(static_cast<uint32_t>(position), entry.VoiceLine,
                                    entry.VoiceName, entry.Variations[variationIndex]));
        }
    }
}

TEST_F(PlaybackTest, OnlyTheListedVariationsAreEverAskedFor) {
    struct Case {
        VoiceLineEntry entry;
        int playbacks;
    };
    std::vector<int32_t> oneToTwentySeven;
    for (int32_t number = 1; number <= 27; ++number) {
        oneToTwentySeven.push_back(number);
    }
    const std::vector<Case> cases = {
        {{"GENERIC_INTERRUPT", "SADIE_ADLER", {1, 5, 9, 10}}, 400},
        {{"ALLY_FRIENDLY_FIRE_REACT", "SADIE_ADLER_ES", {6}}, 20},
        {{"GIDDY_UP_ESCALATED", "SADIE_ADLER", oneToTwentySeven}, 27 * 40},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.entry.VoiceLine);
        game.world.ClearLog();
        for (int playback = 0; playback < testCase.playbacks; ++playback) {
            // A list of one entry leaves only the variation to chance, so the counts below measure
            // that draw alone.
            PlayRandomLine(CategoryList{testCase.entry});
        }
        std::map<int32_t, int> asked;
        for (const sim::SpokenLine& spoken : game.world.Spoken()) {
            ++asked[spoken.variation];
        }
        ASSERT_EQ(game.world.Spoken().size(), static_cast<size_t>(testCase.playbacks));
        std::set<int32_t> askedNumbers;
        for (const auto& [variation, count] : asked) {
            askedNumbers.insert(variation);
        }
        const std::set<int32_t> listed(testCase.entry.Variations.begin(),
                                       testCase.entry.Variations.end());
        // Every listed number comes up, none other does, each about equally often.
        EXPECT_EQ(askedNumbers, listed);
        // For the first case fair is 400 / 4 = 100, so each count must lie between 34 and 199. For
        // the last it is 1080 / 27 = 40, which allows 14 to 79.
        const int fair = testCase.playbacks / static_cast<int>(listed.size());
        for (const auto& [variation, count] : asked) {
            EXPECT_GT(count, fair / 3) << "variation " << variation;
            EXPECT_LT(count, fair * 2) << "variation " << variation;
        }
    }
}

// An entry that stands twice in a list is picked twice as often.
TEST_F(PlaybackTest, EveryPositionHasTheSameChance) {
    const CategoryList lines = {{"WON_DISPUTE", "SADIE_ADLER", {5}},
                                {"STORM_OFF", "SADIE_ADLER", {2}},
                                {"WON_DISPUTE", "SADIE_ADLER", {1}}};
    std::map<std::string, int> picked;
    for (int playback = 0; playback < 900; ++playback) {
        PlayRandomLine(lines);
    }
    for (const sim::SpokenLine& spoken : game.world.Spoken()) {
        // The key needs the variation as well: two entries share the line WON_DISPUTE, and only
        // their numbers 5 and 1 tell the positions apart.
        ++picked[spoken.line + " " + std::to_string(spoken.variation)];
    }
    ASSERT_EQ(picked.size(), 3U);
    EXPECT_GT(picked["WON_DISPUTE 5"], 200);
    EXPECT_GT(picked["STORM_OFF 2"], 200);
    EXPECT_GT(picked["WON_DISPUTE 1"], 200);
    // Equal chances give about 600 against 300 * 3 / 2 = 450. Choosing by distinct line name would
    // give about 450 against 675 and fail here, although each count could still pass its floor of
    // 200.
    EXPECT_GT(picked["WON_DISPUTE 5"] + picked["WON_DISPUTE 1"], picked["STORM_OFF 2"] * 3 / 2);
}

TEST_F(PlaybackTest, TwoPlaybacksInOneFrameEachStopTheSpeechFirst) {
    // The first playback uses {1, 0} for its only entry and {2, 1} for variation 3 of {1, 3}. The
    // second uses {2, 0} for BUMP and {3, 2} for variation 3 of {1, 2, 3}.
    game.world.ForceDraws({{1, 0}, {2, 1}, {2, 0}, {3, 2}});
    const CategoryList first = {{"GREET_JACK", "SADIE_ADLER", {1, 3}}};
    const CategoryList second = {{"BUMP", "SADIE_ADLER_ES", {1, 2, 3}},
                                 {"BUMP_PLAYER", "SADIE_ADLER_ES", {2, 3, 4}}};
    PlayRandomLine(first);
    PlayRandomLine(second);
    std::vector<std::string> expected = PlaybackCalls(1, "GREET_JACK", "SADIE_ADLER", 3, 0);
    const std::vector<std::string> then = PlaybackCalls(1, "BUMP", "SADIE_ADLER_ES", 3, 0);
    expected.insert(expected.end(), then.begin(), then.end());
    // No frame has been begun, so both playbacks are logged under frame 0.
    EXPECT_EQ(game.world.CallsOfFrame(0), expected);
}

TEST_F(PlaybackTest, AListWithNothingToSayPlaysNothingAndDrawsNothing) {
    // The second list has an entry but no variations, so that must be noticed before the position
    // is drawn; otherwise a draw would already have been used.
    const std::vector<CategoryList> unplayable = {
        {},
        {{"GREET_JACK", "SADIE_ADLER", {}}},
    };
    for (const CategoryList& lines : unplayable) {
        SCOPED_TRACE(lines.size());
        game.world.ClearLog();
        game.world.ForceDraws({{1000, 777}});
        PlayRandomLine(lines);
        EXPECT_TRUE(game.world.Calls().empty());
        EXPECT_TRUE(game.world.AllTrace().empty());
        EXPECT_TRUE(game.world.Spoken().empty());
        // The random device was not read: the next draw still gets the value lined up for it.
        EXPECT_EQ(DrawBelow(1000), 777);
    }
}

TEST_F(PlaybackTest, TheCallersListIsLeftAsItWas) {
    // Taken as a copy before any playback, so that a shuffle, removal or edit in the shared
    // catalogue list shows up as a difference.
    const CategoryList before = giddyUpLines;
    CategoryList local = {{"GREET_JACK", "SADIE_ADLER", {1, 2, 3}},
                          {"GREET_JACK", "SADIE_ADLER", {1, 3}}};
    const CategoryList localBefore = local;
    for (int playback = 0; playback < 20; ++playback) {
        PlayRandomLine(giddyUpLines);
        PlayRandomLine(local);
    }
    ASSERT_EQ(game.world.Spoken().size(), 40U);
    // The sizes are asserted before the loops, which index both lists by the same position and
    // would run past the end if one had shrunk.
    ASSERT_EQ(giddyUpLines.size(), before.size());
    ASSERT_EQ(local.size(), localBefore.size());
    for (size_t position = 0; position < before.size(); ++position) {
        EXPECT_EQ(giddyUpLines[position].VoiceLine, before[position].VoiceLine);
        EXPECT_EQ(giddyUpLines[position].VoiceName, before[position].VoiceName);
        EXPECT_EQ(giddyUpLines[position].Variations, before[position].Variations);
    }
    for (size_t position = 0; position < local.size(); ++position) {
        EXPECT_EQ(local[position].VoiceLine, localBefore[position].VoiceLine);
        EXPECT_EQ(local[position].VoiceName, localBefore[position].VoiceName);
        EXPECT_EQ(local[position].Variations, localBefore[position].Variations);
    }
}

// The listener is whoever the player last targeted: nobody (0) at first, then that ped, kept
// while nothing is targeted.
TEST(PlaybackListenerTest, IsZeroBeforeAnyTargetThenTheLastTargetedPed) {
    // A plain simulator with default options is used here because the listener is remembered
    // across whole script frames, not within one direct playback call.
    sim::Simulator game;
    game.world.state.playerOnMount = true;
    game.world.state.mount = 7;
    game.world.state.controlsPressed = {"INPUT_HORSE_SPRINT"};
    game.RunFrame();

    sim::Ped stranger;
    stranger.handle = 42;
    game.world.state.peds[42] = stranger;
    game.world.state.lockOn.entity = 42;
    game.RunFrame();
    // The target is cleared after frame 2, so a listener of 42 later on can only come from what
    // was remembered.
    game.world.state.lockOn.entity = 0;
    // Off the horse for a frame, so that the next press is answered at once.
    game.world.state.playerOnMount = false;
    game.RunFrames(3);
    game.world.state.playerOnMount = true;
    game.world.state.controlsPressed = {"INPUT_HORSE_SPRINT"};
    game.RunFrame();

    const std::vector<sim::SpokenLine>& spoken = game.world.Spoken();
    ASSERT_EQ(spoken.size(), 2U);
    EXPECT_EQ(spoken[0].frame, 1);
    EXPECT_EQ(spoken[0].listener, 0);
    // Frame 1 speaks first, frame 2 sets the target, frames 3 to 5 pass off the horse, and the
    // second press falls in frame 6.
    EXPECT_EQ(spoken[1].frame, 6);
    EXPECT_EQ(spoken[1].listener, 42);
}

}  // namespace
