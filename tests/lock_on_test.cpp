// The lock-on step: finding the player's target, and the rob, positive and negative prompts with
// the target tests that choose between threatening, robbing, calling out and sending off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "behaviour/target_ped.h"
#include "game/natives.h"
#include "tests/social_fixture.h"

namespace {

using social::Join;
using social::LinePick;
using social::Lines;
using social::Str;

constexpr int32_t kTarget = 20;

Lines Control(const std::string& prompt, int32_t result) {
    return social::ControlTest("INPUT_INTERACT_LOCKON_" + prompt, result);
}

std::string TargetTest(const std::string& native, const std::string& extraArgs, int32_t result) {
    return native + "(" + Str(kTarget) + extraArgs + ") -> " + Str(result);
}
std::string E33(int32_t r) {
    return TargetTest("PedPlayerTestE33F98BD", ", 0, 0", r);
}
std::string Knockout(int32_t r) {
    return TargetTest("PedTest6D9F5FAA", "", r);
}
std::string Fleeing(int32_t r) {
    return TargetTest("IsPedFleeing", "", r);
}
std::string T331(int32_t r) {
    return TargetTest("PedTest331550B2", ", 0", r);
}
std::string A454(int32_t r) {
    return TargetTest("PedPlayerTestA454D234", ", 0", r);
}
std::string T577(int32_t r) {
    return TargetTest("PedTest57779B55", "", r);
}
std::string T775(int32_t r) {
    return TargetTest("PedTest77525BBF", "", r);
}
std::string Vehicle(int32_t r) {
    return TargetTest("IsPedInAnyVehicle", ", 1", r);
}
std::string Mount(int32_t r) {
    return TargetTest("IsPedOnMount", "", r);
}

// The voice and lock-on calls of a frame in which the human target is locked on, up to the prompts.
Lines TargetedCalls(int32_t target) {
    return {"IsPedInCombat(1, 0) -> 0",
            "GetLockOnEntity(0, &block) -> 1",
            "IsEntityPed(" + Str(target) + ") -> 1",
            "PedFromEntity(" + Str(target) + ") -> " + Str(target),
            "SetAmbientVoiceName(1, \"arthur\")",
            "IsAmbientSpeechPlaying(1) -> 0",
            "IsPedHuman(" + Str(target) + ") -> 1"};
}

const char* const kPlayback = "<playback>";

// Puts the playback's calls or trace where the marker stands.
Lines WithPlayback(const Lines& lines, const Lines& playback) {
    Lines result;
    for (const std::string& line : lines) {
        if (line == kPlayback) {
            social::Append(result, playback);
        } else {
            result.push_back(line);
        }
    }
    return result;
}

struct PromptCase {
    const char* name;
    std::vector<std::string> pressed;  // ROB, POS, NEG
    sim::Ped target;                   // the answers of its tests
    std::vector<sim::ForcedDraw> draws;
    const char* list;  // played, or nullptr
    Lines calls;       // after IsPedHuman
    Lines trace;
    bool opensWindow;
    bool setsMark;
};

sim::Ped TargetWith(void (*set)(sim::Ped&)) {
    sim::Ped ped;
    ped.handle = kTarget;
    ped.model = "A_M_M_valfarmer_01";
    set(ped);
    return ped;
}

std::vector<PromptCase> PromptCases() {
    const std::string p = kPlayback;
    return {
        {"rob press on a threatenable target: threaten",
         {"ROB"},
         TargetWith([](sim::Ped& t) { t.testE33F98BD = 1; }),
         {{3, 2}},
         "threatenLines",
         Join({Control("ROB", 1), {E33(1), Knockout(0), Fleeing(0), p}}),
         {"Returned Random Number: 2", p, "threaten"},
         true,
         false},
        {"rob and positive press on a threatenable target: threaten only",
         {"ROB", "POS"},
         TargetWith([](sim::Ped& t) { t.testE33F98BD = 1; }),
         {{3, 0}},
         "threatenLines",
         Join({Control("ROB", 1), {E33(1), Knockout(0), Fleeing(0), p}}),
         {"Returned Random Number: 0", p, "threaten"},
         true,
         false},
        {"threaten on a fleeing target",
         {"ROB"},
         TargetWith([](sim::Ped& t) {
             t.testE33F98BD = 1;
             t.fleeing = true;
         }),
         {{3, 1}},
         "playerFleeingLines",
         Join({Control("ROB", 1), {E33(1), Knockout(0), Fleeing(1), p}}),
         {"Returned Random Number: 1", p, "threaten"},
         true,
         false},
        {"threaten after a knockout, draw 0",
         {"ROB"},
         TargetWith([](sim::Ped& t) {
             t.testE33F98BD = 1;
             t.test6D9F5FAA = 1;
             t.fleeing = true;
         }),
         {{3, 0}},
         "threatenLines",
         Join({Control("ROB", 1), {E33(1), Knockout(1), p}}),
         {"Returned Random Number: 0", p, "threaten"},
         true,
         false},
        {"threaten after a knockout, draw 1",
         {"ROB"},
         TargetWith([](sim::Ped& t) {
             t.testE33F98BD = 1;
             t.test6D9F5FAA = 1;
             t.fleeing = true;
         }),
         {{3, 1}},
         "postKnockoutLines",
         Join({Control("ROB", 1), {E33(1), Knockout(1), p}}),
         {"Returned Random Number: 1", p, "threaten"},
         true,
         false},
        {"threaten after a knockout, draw 2",
         {"ROB"},
         TargetWith([](sim::Ped& t) {
             t.testE33F98BD = 1;
             t.test6D9F5FAA = 1;
         }),
         {{3, 2}},
         "threatenLines",
         Join({Control("ROB", 1), {E33(1), Knockout(1), p}}),
         {"Returned Random Number: 2", p, "threaten"},
         true,
         false},
        {"threaten after a knockout, any nonzero test",
         {"ROB"},
         TargetWith([](sim::Ped& t) {
             t.testE33F98BD = 7;
             t.test6D9F5FAA = 5;
         }),
         {{3, 1}},
         "postKnockoutLines",
         Join({Control("ROB", 1), {E33(7), Knockout(5), p}}),
         {"Returned Random Number: 1", p, "threaten"},
         true,
         false},
        {"rob press on a target on foot: rob, without the third test",
         {"ROB"},
         TargetWith([](sim::Ped& t) { t.test331550B2 = 1; }),
         {},
         "lootBodyLines",
         Join({Control("ROB", 1),
               {E33(0)},
               Control("POS", 0),
               Control("ROB", 1),
               {Vehicle(0), Mount(0), p}}),
         {"rob", p},
         true,
         false},
        {"rob press on a target in a vehicle: call out",
         {"ROB"},
         TargetWith([](sim::Ped& t) { t.inVehicle = true; }),
         {},
         "slowDownLines",
         Join({Control("ROB", 1),
               {E33(0)},
               Control("POS", 0),
               Control("ROB", 1),
               {Vehicle(1), T331(0), p}}),
         {"callout", p},
         true,
         false},
        {"rob press on a target in a vehicle that passes the third test: rob",
         {"ROB"},
         TargetWith([](sim::Ped& t) {
             t.inVehicle = true;
             t.test331550B2 = 1;
         }),
         {},
         "lootBodyLines",
         Join({Control("ROB", 1),
               {E33(0)},
               Control("POS", 0),
               Control("ROB", 1),
               {Vehicle(1), T331(1), p}}),
         {"rob", p},
         true,
         false},
        {"rob press on a rider: call out",
         {"ROB"},
         TargetWith([](sim::Ped& t) { t.onMount = true; }),
         {},
         "slowDownLines",
         Join({Control("ROB", 1),
               {E33(0)},
               Control("POS", 0),
               Control("ROB", 1),
               {Vehicle(0), Mount(1), T331(0), p}}),
         {"callout", p},
         true,
         false},
        {"rob press on a rider that gives 2 in the third test: rob",
         {"ROB"},
         TargetWith([](sim::Ped& t) {
             t.onMount = true;
             t.test331550B2 = 2;
         }),
         {},
         "lootBodyLines",
         Join({Control("ROB", 1),
               {E33(0)},
               Control("POS", 0),
               Control("ROB", 1),
               {Vehicle(0), Mount(1), T331(2), p}}),
         {"rob", p},
         true,
         false},
        {"rob and positive press on an unthreatenable target: the positive prompt only",
         {"ROB", "POS"},
         TargetWith([](sim::Ped& t) { t.test331550B2 = 1; }),
         {},
         "defuseLines",
         Join({Control("ROB", 1),
               {E33(0)},
               Control("POS", 1),
               {E33(0), T331(1), A454(0), T577(0), T775(0), Fleeing(0), p}}),
         {p, "dismiss2"},
         true,
         false},
        {"positive press on a threatenable target: dismiss",
         {"POS"},
         TargetWith([](sim::Ped& t) { t.testE33F98BD = 1; }),
         {},
         "defuseLines",
         Join({Control("ROB", 0), Control("POS", 1), {E33(1), p}}),
         {p, "dismiss"},
         true,
         false},
        {"positive press with all five conditions: dismiss2",
         {"POS"},
         TargetWith([](sim::Ped& t) { t.test331550B2 = 1; }),
         {},
         "defuseLines",
         Join({Control("ROB", 0),
               Control("POS", 1),
               {E33(0), T331(1), A454(0), T577(0), T775(0), Fleeing(0), p}}),
         {p, "dismiss2"},
         true,
         false},
        {"positive press, the third test gives 0",
         {"POS"},
         TargetWith([](sim::Ped& t) { t.test331550B2 = 0; }),
         {},
         nullptr,
         Join({Control("ROB", 0), Control("POS", 1), {E33(0), T331(0)}}),
         {},
         true,
         false},
        {"positive press, the third test gives 2 (it must give 1)",
         {"POS"},
         TargetWith([](sim::Ped& t) { t.test331550B2 = 2; }),
         {},
         nullptr,
         Join({Control("ROB", 0), Control("POS", 1), {E33(0), T331(2)}}),
         {},
         true,
         false},
        {"positive press, the player test fails",
         {"POS"},
         TargetWith([](sim::Ped& t) {
             t.test331550B2 = 1;
             t.testA454D234 = 1;
         }),
         {},
         nullptr,
         Join({Control("ROB", 0), Control("POS", 1), {E33(0), T331(1), A454(1)}}),
         {},
         true,
         false},
        {"positive press, the 57779B55 test fails",
         {"POS"},
         TargetWith([](sim::Ped& t) {
             t.test331550B2 = 1;
             t.test57779B55 = 1;
         }),
         {},
         nullptr,
         Join({Control("ROB", 0), Control("POS", 1), {E33(0), T331(1), A454(0), T577(1)}}),
         {},
         true,
         false},
        {"positive press, the 77525BBF test fails",
         {"POS"},
         TargetWith([](sim::Ped& t) {
             t.test331550B2 = 1;
             t.test77525BBF = 1;
         }),
         {},
         nullptr,
         Join({Control("ROB", 0), Control("POS", 1), {E33(0), T331(1), A454(0), T577(0), T775(1)}}),
         {},
         true,
         false},
        {"positive press on a fleeing target",
         {"POS"},
         TargetWith([](sim::Ped& t) {
             t.test331550B2 = 1;
             t.fleeing = true;
         }),
         {},
         nullptr,
         Join({Control("ROB", 0),
               Control("POS", 1),
               {E33(0), T331(1), A454(0), T577(0), T775(0), Fleeing(1)}}),
         {},
         true,
         false},
        {"positive and negative press: the negative prompt is not looked at",
         {"POS", "NEG"},
         TargetWith([](sim::Ped&) {}),
         {},
         nullptr,
         Join({Control("ROB", 0), Control("POS", 1), {E33(0), T331(0)}}),
         {},
         true,
         false},
        {"negative press: the mark only",
         {"NEG"},
         TargetWith([](sim::Ped& t) { t.testE33F98BD = 1; }),
         {},
         nullptr,
         Join({Control("ROB", 0), Control("POS", 0), Control("ROB", 0), Control("NEG", 1)}),
         {"antagonize "},
         false,
         true},
        {"no press",
         {},
         TargetWith([](sim::Ped& t) { t.testE33F98BD = 1; }),
         {},
         nullptr,
         Join({Control("ROB", 0), Control("POS", 0), Control("ROB", 0), Control("NEG", 0)}),
         {},
         false,
         false},
    };
}

// Each case in a game of its own. The frame after the prompt shows what it left behind: ambient
// speech is playing (the speech window, when open, stops it) and a ped greets the player (answered
// as an insult while the mark is set).
TEST(LockOnPromptTest, EachPromptIsAnsweredByTheFirstTestsThatHold) {
    for (const PromptCase& c : PromptCases()) {
        SCOPED_TRACE(c.name);
        sim::Simulator game;
        game.RunFrame();
        sim::WorldState& state = game.world.state;
        state.peds[kTarget] = c.target;
        state.lockOn.entity = kTarget;
        for (const std::string& prompt : c.pressed) {
            state.controlsPressed.insert("INPUT_INTERACT_LOCKON_" + prompt);
        }
        game.world.ForceDraws(c.draws);
        LinePick pick;
        if (c.list != nullptr) {
            pick = social::DistinctLine(c.list);
            game.world.ForceDraws(pick.Draws());
        }
        game.RunFrame();
        const Lines playbackCalls = c.list != nullptr ? pick.Calls(kTarget) : Lines{};
        const Lines playbackTrace = c.list != nullptr ? pick.Trace() : Lines{};
        EXPECT_EQ(social::SplitFrame(game.world.CallsOfFrame(2)).voiceAndLockOn,
                  Join({TargetedCalls(kTarget), WithPlayback(c.calls, playbackCalls)}));
        EXPECT_EQ(game.world.TraceOfFrame(2), WithPlayback(c.trace, playbackTrace));
        EXPECT_EQ(game.world.Spoken().size(), c.list != nullptr ? 1U : 0U);

        state.lockOn.entity = 0;
        state.ambientSpeechPlaying = true;
        state.peds[101] = sim::Ped{101, "greeter", "A_M_M_valfarmer_01"};
        state.nearby = {101};
        state.events[101] = {social::kPlayerGreeted};
        game.RunFrame();
        const Lines probe = game.world.TraceOfFrame(3);
        ASSERT_FALSE(probe.empty());
        EXPECT_EQ(probe.front(), c.setsMark ? "insulted by player" : "player greeted ped");
        const bool windowStopped = std::find(probe.begin(), probe.end(),
                                             "stopped, time since last itneract: 0") != probe.end();
        EXPECT_EQ(windowStopped, c.opensWindow);
        EXPECT_EQ(state.ambientSpeechPlaying, !c.opensWindow);
        social::ExpectForcedDrawsUsed(game.world);
    }
}

// The target must be a ped and a human by an answer of exactly 1; the world answers only 0 or 1, so
// a second world answers and the answer is changed on the way.
TEST(LockOnExactAnswerTest, OnlyAnAnswerOfOneMakesTheTargetAPedOrAHuman) {
    struct Case {
        uint64_t entityPed;
        uint64_t human;
        Lines calls;  // after the combat test
        int32_t targetAfter;
        bool threatens;
    };
    const std::vector<Case> cases = {
        {1,
         1,
         {"GetLockOnEntity(0, &block) -> 1", "IsEntityPed(20) -> 1", "PedFromEntity(20) -> 20",
          "SetAmbientVoiceName(1, \"arthur\")", "IsAmbientSpeechPlaying(1) -> 0",
          "IsPedHuman(20) -> 1"},
         kTarget,
         true},
        {2, 1, {"GetLockOnEntity(0, &block) -> 1", "IsEntityPed(20) -> 2"}, 0, false},
        {1,
         2,
         {"GetLockOnEntity(0, &block) -> 1", "IsEntityPed(20) -> 1", "PedFromEntity(20) -> 20",
          "SetAmbientVoiceName(1, \"arthur\")", "IsAmbientSpeechPlaying(1) -> 0",
          "IsPedHuman(20) -> 2"},
         kTarget,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("IsEntityPed " + Str(static_cast<int64_t>(c.entityPed)) + ", IsPedHuman " +
                     Str(static_cast<int64_t>(c.human)));
        sim::Simulator game;
        game.RunFrame();
        sim::World inner;
        inner.state.peds[kTarget] = sim::Ped{kTarget, "target", "A_M_M_valfarmer_01"};
        inner.state.peds[kTarget].testE33F98BD = 1;
        inner.state.lockOn.entity = kTarget;
        inner.state.controlsPressed = {"INPUT_INTERACT_LOCKON_ROB"};
        game.world.nativeOverride =
            social::Delegate(inner, [&c](const sim::NativeCall& call, uint64_t& result) {
                if (call.hash == native_hash::IsEntityPed) {
                    result = c.entityPed;
                } else if (call.hash == native_hash::IsPedHuman) {
                    result = c.human;
                }
            });
        game.RunFrame();
        game.world.nativeOverride = nullptr;
        const Lines calls = social::SplitFrame(game.world.CallsOfFrame(2)).voiceAndLockOn;
        ASSERT_GE(calls.size(), 1 + c.calls.size());
        EXPECT_EQ(calls.front(), "IsPedInCombat(1, 0) -> 0");
        EXPECT_EQ(Lines(calls.begin() + 1, calls.begin() + 1 + static_cast<long>(c.calls.size())),
                  c.calls);
        if (!c.threatens) {
            EXPECT_EQ(calls.size(), 1 + c.calls.size());
        }
        const Lines trace = game.world.TraceOfFrame(2);
        EXPECT_EQ(!trace.empty() && trace.back() == "threaten", c.threatens);
        EXPECT_EQ(targetPed, c.targetAfter);
    }
}

class LockOnTest : public social::SocialGame {
protected:
    void SetUp() override {
        SocialGame::SetUp();
        AddPed(kTarget);
        AddPed(101);
        Near({101});
    }

    // A line spoken in the next frame by a defuse of ped 101, and its listener.
    int32_t ListenerOfNextLine() {
        Report(101, {social::kDefuse});
        const size_t before = game.world.Spoken().size();
        Frame();
        if (game.world.Spoken().size() != before + 1) {
            ADD_FAILURE() << "no line was spoken";
            return -1;
        }
        return game.world.Spoken().back().listener;
    }
};

TEST_F(LockOnTest, WithoutATargetNoPromptIsLookedAtAndTheLastTargetStays) {
    EXPECT_EQ(ListenerOfNextLine(), 0);  // nobody targeted yet
    State().lockOn.entity = kTarget;
    Frame();
    EXPECT_EQ(targetPed, kTarget);

    State().lockOn.entity = 0;
    Press("INPUT_INTERACT_LOCKON_ROB");
    Press("INPUT_INTERACT_LOCKON_NEG");
    const int frame = Frame();
    EXPECT_EQ(Calls(frame).voiceAndLockOn, social::NoTargetCalls());
    EXPECT_TRUE(Trace(frame).empty());
    EXPECT_EQ(State().playerVoice, "sadie_adler");
    EXPECT_EQ(targetPed, kTarget);
    EXPECT_EQ(ListenerOfNextLine(), kTarget);
}

TEST_F(LockOnTest, ATargetThatIsNoPedKeepsTheTargetAndTheVoice) {
    State().lockOn.entity = kTarget;
    Frame();
    ASSERT_EQ(State().playerVoice, "arthur");

    State().objects.insert(500);
    State().lockOn.entity = 500;
    Press("INPUT_INTERACT_LOCKON_ROB");
    const int frame = Frame();
    EXPECT_EQ(Calls(frame).voiceAndLockOn,
              (Lines{"IsPedInCombat(1, 0) -> 0", "GetLockOnEntity(0, &block) -> 1",
                     "IsEntityPed(500) -> 0"}));
    EXPECT_TRUE(Trace(frame).empty());
    EXPECT_EQ(State().playerVoice, "arthur");
    EXPECT_EQ(targetPed, kTarget);
}

TEST_F(LockOnTest, ANonHumanTargetBecomesTheListenerButGetsNoPrompt) {
    AddPed(21).human = false;
    State().lockOn.entity = 21;
    Press("INPUT_INTERACT_LOCKON_ROB");
    Press("INPUT_INTERACT_LOCKON_POS");
    const int frame = Frame();
    EXPECT_EQ(Calls(frame).voiceAndLockOn,
              (Lines{"IsPedInCombat(1, 0) -> 0", "GetLockOnEntity(0, &block) -> 1",
                     "IsEntityPed(21) -> 1", "PedFromEntity(21) -> 21",
                     "SetAmbientVoiceName(1, \"arthur\")", "IsAmbientSpeechPlaying(1) -> 0",
                     "IsPedHuman(21) -> 0"}));
    EXPECT_TRUE(Trace(frame).empty());
    EXPECT_EQ(targetPed, 21);
    EXPECT_EQ(State().playerVoice, "arthur");
    State().lockOn.entity = 0;
    EXPECT_EQ(ListenerOfNextLine(), 21);
}

// The lock-on target wins; the free-aim target is asked for only without one.
TEST_F(LockOnTest, TheFreeAimTargetIsAskedForOnlyWithoutALockOnTarget) {
    AddPed(22);
    struct Case {
        int32_t lockOn;
        int32_t freeAim;
        Lines calls;
        int32_t targetAfter;
    };
    const std::vector<Case> cases = {
        {kTarget,
         22,
         {"GetLockOnEntity(0, &block) -> 1", "IsEntityPed(20) -> 1", "PedFromEntity(20) -> 20"},
         kTarget},
        {0,
         22,
         {"GetLockOnEntity(0, &block) -> 0", "GetFreeAimEntity(0, &block) -> 1",
          "IsEntityPed(22) -> 1", "PedFromEntity(22) -> 22"},
         22},
        {kTarget,
         0,
         {"GetLockOnEntity(0, &block) -> 1", "IsEntityPed(20) -> 1", "PedFromEntity(20) -> 20"},
         kTarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lock-on " + Str(c.lockOn) + ", free aim " + Str(c.freeAim));
        State().lockOn.entity = c.lockOn;
        State().freeAim.entity = c.freeAim;
        const Lines calls = Calls(Frame()).voiceAndLockOn;
        ASSERT_GE(calls.size(), 1 + c.calls.size());
        EXPECT_EQ(Lines(calls.begin() + 1, calls.begin() + 1 + static_cast<long>(c.calls.size())),
                  c.calls);
        EXPECT_EQ(targetPed, c.targetAfter);
    }
}

// The game writes a whole 8-byte slot; the handle is its low half, negative handles included.
TEST_F(LockOnTest, TheTargetSlotTakesTheGamesEightByteWrite) {
    AddPed(-77);
    AddPed(0x7FFFFFF0);
    struct Case {
        bool byLockOn;
        int32_t entity;
    };
    for (const Case& c :
         {Case{true, -77}, Case{false, -77}, Case{true, 0x7FFFFFF0}, Case{false, 0x7FFFFFF0}}) {
        SCOPED_TRACE(Str(c.entity) + (c.byLockOn ? " locked on" : " free aim"));
        State().lockOn.entity = c.byLockOn ? c.entity : 0;
        State().freeAim.entity = c.byLockOn ? 0 : c.entity;
        const Lines calls = Calls(Frame()).voiceAndLockOn;
        EXPECT_NE(std::find(calls.begin(), calls.end(),
                            "PedFromEntity(" + Str(c.entity) + ") -> " + Str(c.entity)),
                  calls.end());
        EXPECT_EQ(targetPed, c.entity);
    }
}

// A target reported with the slot left alone: the frame's slot starts empty, so last frame's
// target is not taken up again.
TEST_F(LockOnTest, ATargetReportedWithoutItsSlotIsNoPed) {
    State().lockOn.entity = kTarget;
    Frame();
    State().lockOn.writesSlot = false;
    Press("INPUT_INTERACT_LOCKON_POS");
    const int frame = Frame();
    EXPECT_EQ(Calls(frame).voiceAndLockOn,
              (Lines{"IsPedInCombat(1, 0) -> 0", "GetLockOnEntity(0, &block) -> 1",
                     "IsEntityPed(0) -> 0"}));
    EXPECT_EQ(targetPed, kTarget);
    EXPECT_EQ(State().playerVoice, "arthur");
}

// No prompt has a cool-down, and every test hashes its control name again.
TEST_F(LockOnTest, APromptIsAnsweredInEveryFrameThatReportsAPress) {
    State().peds[kTarget].testE33F98BD = 1;
    State().lockOn.entity = kTarget;
    for (int press = 0; press < 3; ++press) {
        Press("INPUT_INTERACT_LOCKON_POS");
        const LinePick pick = Expect("defuseLines");
        const int frame = Frame();
        EXPECT_EQ(Trace(frame), Join({pick.Trace(), {"dismiss"}}));
        // From the second press on, the window of the press before is open.
        const Lines window = press > 0 ? Lines{"IsAmbientSpeechPlaying(1) -> 0"} : Lines{};
        EXPECT_EQ(Calls(frame).voiceAndLockOn, Join({window,
                                                     TargetedCalls(kTarget),
                                                     Control("ROB", 0),
                                                     Control("POS", 1),
                                                     {E33(1)},
                                                     pick.Calls(kTarget)}));
    }
    // Held down but not pressed again: nothing.
    State().controlsHeld.insert("INPUT_INTERACT_LOCKON_POS");
    const int held = Frame();
    EXPECT_TRUE(Trace(held).empty());
}

}  // namespace
