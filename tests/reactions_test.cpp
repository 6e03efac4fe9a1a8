// The answers to the other social events: group greet, defuse, the three-stage insult with the
// antagonize mark that turns a greeting into an insult, bump and hog-tie.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "behaviour/ped_info.h"
#include "game/natives.h"
#include "tests/social_fixture.h"

namespace {

using social::Join;
using social::LinePick;
using social::Lines;
using social::SlotAsks;

class ReactionTest : public social::SocialGame {
protected:
    static constexpr int32_t kPed = 101;
    static constexpr int32_t kOther = 102;
    static constexpr int32_t kTarget = 20;

    void SetUp() override {
        SocialGame::SetUp();
        AddPed(kPed);
        AddPed(kOther);
        AddPed(kTarget);
        Near({kPed});
    }

    // The negative lock-on prompt on the target; the target is let go afterwards.
    void Antagonize() {
        State().lockOn.entity = kTarget;
        Press("INPUT_INTERACT_LOCKON_NEG");
        const int frame = Frame();
        State().lockOn.entity = 0;
        const Lines trace = Trace(frame);
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back(), "antagonize ");
    }

    static Lines InsultTrace(const LinePick& pick, int32_t stage, size_t records,
                             int32_t riderDraw = -1) {
        Lines trace = {"insulted by player"};
        if (riderDraw >= 0) {
            trace.push_back(expected::DrawTrace(riderDraw));
        }
        social::Append(trace, pick.Trace());
        social::Append(trace, {"Antagonize Num that Ran: " + std::to_string(stage),
                               "PedInfo Size: " + std::to_string(static_cast<int64_t>(records))});
        return trace;
    }

    static Lines InsultAsks(int32_t ped) { return SlotAsks(ped, {InsultedByPlayer}, 5); }

    // A greeting while the mark holds "F": it falls through to the insult's second ask.
    static Lines MarkedGreetingAsks(int32_t ped) { return SlotAsks(ped, {PlayerGreetedPed}, 6); }

    Lines GreetingReplyTrace(const LinePick& pick, size_t records) {
        return Join({{"player greeted ped"},
                     pick.Trace(),
                     {"Greet Num that Ran: 1",
                      "PedInfo Size: " + std::to_string(static_cast<int64_t>(records))}});
    }
};

TEST_F(ReactionTest, ADefuseSpeaksAnExcuseAndTouchesNoRecord) {
    Report(kPed, {DefusedByPlayer});
    const LinePick excuse = Expect("excuseLines");
    const int frame = Frame();
    EXPECT_EQ(Trace(frame), Join({{"defused by player"}, excuse.Trace()}));
    EXPECT_EQ(Calls(frame).slots.at(0),
              Join({SlotAsks(kPed, {DefusedByPlayer}, 4), excuse.Calls(0)}));
    EXPECT_EQ(RecordCountSeen(), 0);
}

TEST_F(ReactionTest, AWalkingPedIsAnsweredIrritatedThenDismissiveThenAngryThenOverAgain) {
    struct Step {
        const char* list;
        int32_t stage;
        int32_t antagonizeAfter;
    };
    const std::vector<Step> steps = {
        {"irritatedLines", 1, 2}, {"dismissiveLines", 2, 3}, {"angryLines", 3, 4},
        {"irritatedLines", 1, 2}, {"dismissiveLines", 2, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("stage " + std::to_string(step.stage));
        Report(kPed, {InsultedByPlayer});
        const LinePick pick = Expect(step.list);
        const int frame = Frame();
        EXPECT_EQ(Trace(frame), InsultTrace(pick, step.stage, 1));
        EXPECT_EQ(Calls(frame).slots.at(0),
                  Join({InsultAsks(kPed), {"IsPedOnMount(101) -> 0"}, pick.Calls(0)}));
    }
    // The stage the next insult runs: after the last step, and the greeting stage untouched.
    EXPECT_EQ(InsultSeen(kPed).stage, 3);
    const RecordSeen greeting = GreetingSeen(kPed);
    EXPECT_EQ(greeting.stage, 1);
    EXPECT_EQ(greeting.records, 1);
}

// At stage 1 a ped that has greeted the player once (stage 2 of the greetings) is impatient.
TEST_F(ReactionTest, AWalkingPedAtGreetingStageTwoSaysItIsTakingTooLong) {
    struct Case {
        int pedGreetings;
        const char* list;
    };
    const std::vector<Case> cases = {
        {0, "irritatedLines"},
        {1, "takingTooLongLines"},
        {2, "irritatedLines"},
        {5, "irritatedLines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pedGreetings) + " greetings of the ped");
        pedInfos.clear();
        for (int count = 0; count < c.pedGreetings; ++count) {
            Report(kPed, {PedGreetedPlayer});
            Frame();
        }
        Report(kPed, {InsultedByPlayer});
        const LinePick pick = Expect(c.list);
        const int frame = Frame();
        EXPECT_EQ(Trace(frame), InsultTrace(pick, 1, 1));
    }
}

// A riding ped: a draw of bound 3 at every stage; at stage 1 a draw of 1 means the ped was thrown.
// The greeting stage plays no part.
TEST_F(ReactionTest, ARidingPedDrawsAtEveryStageAndOnlyTheFirstUsesTheDraw) {
    AddPed(kPed).onMount = true;
    Report(kPed, {PedGreetedPlayer});  // greeting stage 2: no taking-too-long for a rider
    Frame();
    struct Step {
        int32_t stage;
        uint32_t drawn;
        const char* list;
    };
    const std::vector<Step> steps = {
        {1, 0, "irritatedLines"}, {2, 1, "dismissiveLines"}, {3, 1, "angryLines"},
        {1, 1, "thrownLines"},    {2, 0, "dismissiveLines"}, {3, 2, "angryLines"},
        {1, 2, "irritatedLines"}, {2, 2, "dismissiveLines"}, {3, 0, "angryLines"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("stage " + std::to_string(step.stage) + " draw " + std::to_string(step.drawn));
        Report(kPed, {InsultedByPlayer});
        Draws({{3, step.drawn}});
        const LinePick pick = Expect(step.list);
        const int frame = Frame();
        EXPECT_EQ(Trace(frame), InsultTrace(pick, step.stage, 1, static_cast<int32_t>(step.drawn)));
        EXPECT_EQ(Calls(frame).slots.at(0),
                  Join({InsultAsks(kPed), {"IsPedOnMount(101) -> 1"}, pick.Calls(0)}));
    }
}

// The riding test must give exactly 1; any other nonzero answer is taken as not riding. The world
// never answers 2, so a second world answers and the answer is changed on the way.
TEST(InsultRidingTestTest, AMountAnswerOfTwoCountsAsNotRiding) {
    sim::Simulator game;
    game.RunFrame();
    sim::World inner;
    constexpr int32_t kPed = 30;
    inner.state.peds[kPed] = sim::Ped{kPed, "rider", "A_M_M_valfarmer_01"};
    inner.state.peds[kPed].onMount = true;
    inner.state.nearby = {kPed};
    inner.state.events[kPed] = {PedGreetedPlayer, InsultedByPlayer};
    auto answers = std::make_unique<testing_game::NativesAnswered>(
        game.Core(), social::Delegate(inner, [](const sim::NativeCall& call, uint64_t& result) {
            if (call.hash == native_hash::IsPedOnMount && result == 1) {
                result = 2;
            }
        }));
    // Not riding and at greeting stage 2: taking too long, with no draw before the playback's.
    const LinePick pick = social::DistinctLine("takingTooLongLines");
    game.world.ForceDraws(pick.Draws());
    game.RunFrame();
    answers.reset();
    EXPECT_EQ(game.world.TraceOfFrame(2),
              Join({{"ped greeted player", "insulted by player"},
                    pick.Trace(),
                    {"Antagonize Num that Ran: 1", "PedInfo Size: 1"}}));
    const Lines calls = game.world.CallsOfFrame(2);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "IsPedOnMount(30) -> 2"), calls.end());
    ASSERT_EQ(inner.Spoken().size(), 1U);
    EXPECT_EQ(inner.Spoken()[0].line, pick.line);
    social::ExpectForcedDrawsUsed(game.world);
}

TEST_F(ReactionTest, AnInsultOfAPedWithoutARecordLeavesAFreshRecordAtStageTwo) {
    Report(kPed, {InsultedByPlayer});
    Frame();
    const RecordSeen insult = InsultSeen(kPed);
    EXPECT_EQ(insult.stage, 2);
    EXPECT_EQ(insult.records, 1);
    EXPECT_EQ(GreetingSeen(kPed).stage, 1);
}

// After the negative prompt the next greeting of any ped, not the target's, is an insult; it
// empties the mark, so the very next greeting in the same pass is a greeting again.
TEST_F(ReactionTest, TheMarkTurnsTheNextGreetingOfAnyPedIntoAnInsultOnce) {
    Near({kOther, kPed});
    // The prompt's frame: the pass ran before the prompt, so this greeting is still a greeting.
    Report(kPed, {PlayerGreetedPed});
    const LinePick firstGreeting = Expect("greetLines");
    Antagonize();
    EXPECT_EQ(Trace(game.world.frame),
              Join({GreetingReplyTrace(firstGreeting, 1), {"antagonize "}}));
    Antagonize();  // a second press leaves the mark as it is

    Report(kOther, {PlayerGreetedPed});
    Report(kPed, {PlayerGreetedPed});
    const LinePick insult = Expect("irritatedLines");
    const LinePick greeting = Expect("greetLines");
    const int frame = Frame();
    EXPECT_EQ(Trace(frame), Join({InsultTrace(insult, 1, 2), GreetingReplyTrace(greeting, 2)}));
    const social::FrameCalls calls = Calls(frame);
    EXPECT_EQ(
        calls.slots.at(0),
        Join({MarkedGreetingAsks(kOther), {"IsPedOnMount(102) -> 0"}, insult.Calls(kTarget)}));

    Report(kOther, {PlayerGreetedPed});
    const LinePick again = Expect("greetLines");
    const int later = Frame();
    EXPECT_EQ(Trace(later), GreetingReplyTrace(again, 2));
}

TEST_F(ReactionTest, ADefuseReportedWithTheGreetingIsAnsweredAndKeepsTheMark) {
    Antagonize();
    Report(kPed, {PlayerGreetedPed, DefusedByPlayer});
    const LinePick excuse = Expect("excuseLines");
    const int frame = Frame();
    EXPECT_EQ(Trace(frame), Join({{"defused by player"}, excuse.Trace()}));
    EXPECT_EQ(
        Calls(frame).slots.at(0),
        Join({SlotAsks(kPed, {PlayerGreetedPed, DefusedByPlayer}, 4), excuse.Calls(kTarget)}));

    Report(kPed, {PlayerGreetedPed});
    const LinePick insult = Expect("irritatedLines");
    const int next = Frame();
    EXPECT_EQ(Trace(next), InsultTrace(insult, 1, 1));
    EXPECT_EQ(Calls(next).slots.at(0),
              Join({MarkedGreetingAsks(kPed), {"IsPedOnMount(101) -> 0"}, insult.Calls(kTarget)}));
}

TEST_F(ReactionTest, AnInsultWhileTheMarkIsSetAlsoEmptiesIt) {
    Antagonize();
    Report(kPed, {InsultedByPlayer});
    const LinePick insult = Expect("irritatedLines");
    const int frame = Frame();
    EXPECT_EQ(Trace(frame), InsultTrace(insult, 1, 1));

    Report(kOther, {PlayerGreetedPed});
    Near({kOther});
    const LinePick greeting = Expect("greetLines");
    const int next = Frame();
    EXPECT_EQ(Trace(next), GreetingReplyTrace(greeting, 2));
}

TEST_F(ReactionTest, ABumpIsAlwaysPrintedAndAnsweredOnlyOnADrawOfOne) {
    for (uint32_t drawn = 0; drawn < 8; ++drawn) {
        SCOPED_TRACE("draw " + std::to_string(drawn));
        Report(kPed, {Bump});
        Draws({{8, drawn}});
        Lines trace = {expected::DrawTrace(drawn)};
        Lines calls = SlotAsks(kPed, {Bump}, 7);
        if (drawn == 1) {
            const LinePick bump = Expect("bumpLines");
            social::Append(trace, bump.Trace());
            social::Append(calls, bump.Calls(0));
        }
        trace.push_back("bump");
        const int frame = Frame();
        EXPECT_EQ(Trace(frame), trace);
        EXPECT_EQ(Calls(frame).slots.at(0), calls);
    }
    EXPECT_EQ(game.world.Spoken().size(), 1U);
    EXPECT_EQ(RecordCountSeen(), 0);
}

TEST_F(ReactionTest, AHogtieIsPrintedAndNothingIsSaid) {
    Report(kPed, {PlayerHogtiedPed});
    const int frame = Frame();
    EXPECT_EQ(Trace(frame), Lines{"player hogtied ped"});
    EXPECT_EQ(Calls(frame).slots.at(0), SlotAsks(kPed, {PlayerHogtiedPed}, 8));
    EXPECT_TRUE(game.world.Spoken().empty());
    EXPECT_EQ(RecordCountSeen(), 0);
}

// A group greet swallows whatever else is reported for the ped; the next slot is asked as usual.
TEST_F(ReactionTest, AGroupGreetSwallowsEveryOtherEventOfThatPed) {
    Near({kPed, kOther});
    Report(kPed, {GroupGreet, PlayerGreetedPed, DefusedByPlayer, InsultedByPlayer, Bump,
                  PlayerHogtiedPed});
    Report(kOther, {PlayerHogtiedPed});
    const int frame = Frame();
    EXPECT_EQ(Trace(frame), (Lines{"group greet", "player hogtied ped"}));
    const social::FrameCalls calls = Calls(frame);
    EXPECT_EQ(calls.slots.at(0), SlotAsks(kPed, {GroupGreet}, 2));
    EXPECT_EQ(calls.slots.at(1), SlotAsks(kOther, {PlayerHogtiedPed}, 8));
    EXPECT_TRUE(game.world.Spoken().empty());
    EXPECT_EQ(RecordCountSeen(), 0);

    // The ped's own greeting still raises its stage before the group greet ends the slot.
    Report(kPed, {PedGreetedPlayer, GroupGreet, InsultedByPlayer});
    const int next = Frame();
    EXPECT_EQ(Trace(next), (Lines{"ped greeted player", "group greet"}));
    EXPECT_EQ(InsultSeen(kPed).stage, 1);
    EXPECT_EQ(GreetingSeen(kPed).stage, 2);
}

}  // namespace
