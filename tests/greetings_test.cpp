// The social pass and the greeting exchange: which events are asked about each nearby ped and in
// what order, how the ped's own greeting raises its stage, and how the player character answers a
// greeting by stage, time of day and who the ped is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "behaviour/ped_info.h"
#include "tests/social_fixture.h"

namespace {

using social::Join;
using social::LinePick;
using social::Lines;
using social::ModelTest;
using social::QuietSlot;
using social::SlotAsks;

class GreetingTest : public social::SocialGame {
protected:
    static constexpr int32_t kPed = 101;

    void SetUp() override {
        SocialGame::SetUp();
        AddPed(kPed);
        Near({kPed});
    }

    // Lets the ped greet the player `times` times, one frame each.
    void PedGreets(int times) {
        for (int count = 0; count < times; ++count) {
            Report(kPed, {PedGreetedPlayer});
            Frame();
        }
    }
};

struct CampMemberRow {
    const char* model;
    const char* trace;
    const char* list;
};

// The camp members with greetings of their own, in the order they are tried.
const std::vector<CampMemberRow>& CampRoster() {
    static const std::vector<CampMemberRow> roster = {
        {"CS_dutch", "dutch", "greetDutchLines"},
        {"CS_hoseamatthews", "hosea", "greetHoseaLines"},
        {"CS_billwilliamson", "bill", "greetBillLines"},
        {"CS_johnmarston", "john", "greetJohnLines"},
        {"CS_javierescuella", "javier", "greetJavierLines"},
        {"CS_sean", "sean", "greetSeanLines"},
        {"CS_MicahBell", "micah", "greetMicahLines"},
        {"CS_charlessmith", "charles", "greetCharlesLines"},
        {"CS_lenny", "lenny", "greetLennyLines"},
        {"CS_karen", "karen", "greetKarenLines"},
        {"CS_tilly", "tilly", "greetTillyLines"},
        {"CS_marybeth", "mary beth", "greetMaryBethLines"},
        {"CS_uncle", "uncle", "greetUncleLines"},
        {"CS_abigailroberts", "abigail", "greetAbigailLines"},
        {"CS_susangrimshaw", "susan", "greetGrimshawLines"},
        {"CS_mrpearson", "pearson", "greetPearsonLines"},
        {"CS_leostrauss", "strauss", "greetStraussLines"},
        {"CS_revswanson", "swanson", "greetSwansonLines"},
        {"CS_kieran", "kieran", "greetKieranLines"},
        {"CS_mollyoshea", "molly", "greetMollyLines"},
        {"CS_jackmarston", "jack", "greetJackLines"},
    };
    return roster;
}

// The roster tried on `ped` up to the row `matched` (or every row, none matching, for -1).
Lines RosterCalls(int32_t ped, int matched) {
    Lines calls;
    const std::vector<CampMemberRow>& roster = CampRoster();
    for (int row = 0; row < static_cast<int>(roster.size()); ++row) {
        social::Append(
            calls, ModelTest(ped, roster[static_cast<size_t>(row)].model, row == matched ? 1 : 0));
        if (row == matched) {
            break;
        }
    }
    return calls;
}

// The asks of a slot whose ped greeted the player, up to that report.
Lines AsksUpToPlayerGreeting(int32_t ped) {
    return SlotAsks(ped, {PlayerGreetedPed}, 3);
}

TEST_F(GreetingTest, ThePassAsksEverySlotInOrderWithTheGameForAllHandlesOrZero) {
    AddPed(202);
    AddPed(303);
    Near({kPed, 202, 303});
    const int frame = Frame();
    const social::FrameCalls calls = Calls(frame);
    ASSERT_EQ(calls.slots.size(), static_cast<size_t>(expected::kNearbySlots));
    const std::vector<int32_t> handles = {kPed, 202, 303};
    for (size_t slot = 0; slot < calls.slots.size(); ++slot) {
        const int32_t ped = slot < handles.size() ? handles[slot] : 0;
        EXPECT_EQ(calls.slots[slot], QuietSlot(ped)) << "slot " << slot + 1;
    }
    EXPECT_TRUE(Trace(frame).empty());
    EXPECT_EQ(RecordCountSeen(), 0);
}

// Each kind reported alone: the asks run in their fixed order up to the first kind that is
// answered, and no further kind is asked for that ped.
TEST_F(GreetingTest, TheFirstReportedKindAnswersTheSlotAndEndsItsAsks) {
    struct Case {
        SocialEventKind kind;
        size_t asked;  // how many kinds are asked, this one included
        Lines trace;   // without the playback's lines
    };
    // The ped's own greeting does not end the slot; the hog-tie is asked last.
    const std::vector<Case> cases = {
        {PedGreetedPlayer, 8, {"ped greeted player"}}, {GroupGreet, 2, {"group greet"}},
        {PlayerGreetedPed, 3, {"player greeted ped"}}, {DefusedByPlayer, 4, {"defused by player"}},
        {InsultedByPlayer, 5, {"insulted by player"}}, {Bump, 7, {"bump"}},
        {PlayerHogtiedPed, 8, {"player hogtied ped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        Report(kPed, {c.kind});
        if (c.kind == Bump) {
            Draws({{8, 0}});  // a bump that says nothing
        }
        const int frame = Frame();
        const social::FrameCalls calls = Calls(frame);
        Lines asks;
        for (const std::string& call : calls.slots.at(0)) {
            if (call.rfind("HasSocialEvent(", 0) == 0) {
                asks.push_back(call);
            }
        }
        EXPECT_EQ(asks, SlotAsks(kPed, {c.kind}, c.asked));
        // The answer's own label comes first or last in its trace; the label is there once.
        const Lines trace = Trace(frame);
        for (const std::string& label : c.trace) {
            EXPECT_EQ(std::count(trace.begin(), trace.end(), label), 1) << label;
        }
    }
}

TEST_F(GreetingTest, APedsGreetingRaisesItsStageAndTheSlotGoesOn) {
    Report(kPed, {PedGreetedPlayer});
    const int frame = Frame();
    EXPECT_EQ(Trace(frame), Lines{"ped greeted player"});
    // The increment made no call; every other kind was still asked.
    EXPECT_EQ(Calls(frame).slots.at(0),
              SlotAsks(kPed, {PedGreetedPlayer}, expected::kAskOrder.size()));
    EXPECT_TRUE(game.world.Spoken().empty());

    // The next player greeting is answered at stage 2.
    Report(kPed, {PlayerGreetedPed});
    const LinePick hows = Expect("howsItGoingLines");
    const int next = Frame();
    EXPECT_EQ(
        Trace(next),
        Join({{"player greeted ped"}, hows.Trace(), {"Greet Num that Ran: 2", "PedInfo Size: 1"}}));
}

TEST_F(GreetingTest, BothGreetingsInOneFrameRaiseTheStageBeforeTheReply) {
    Report(kPed, {PedGreetedPlayer, PlayerGreetedPed});
    const LinePick hows = Expect("howsItGoingLines");
    const int frame = Frame();
    EXPECT_EQ(Trace(frame), Join({{"ped greeted player", "player greeted ped"},
                                  hows.Trace(),
                                  {"Greet Num that Ran: 2", "PedInfo Size: 1"}}));
    EXPECT_EQ(Calls(frame).slots.at(0),
              Join({SlotAsks(kPed, {PedGreetedPlayer, PlayerGreetedPed}, 3), hows.Calls(0)}));
}

// The stage at a player greeting, after the ped has greeted the player some number of times. The
// reply never raises the stage; stage 4 alone starts over.
TEST_F(GreetingTest, TheStageChoosesTheReplyAndOnlyFourStartsOver) {
    struct Case {
        int pedGreetings;
        int32_t stageRun;
        const char* list;
        int32_t stageAfter;
    };
    const std::vector<Case> cases = {
        {0, 1, "greetLines", 1},     {1, 2, "howsItGoingLines", 2}, {2, 3, "goodbyeLines", 3},
        {3, 1, "greetLines", 1},     {4, 5, "goodbyeLines", 5},     {5, 6, "goodbyeLines", 6},
        {9, 10, "goodbyeLines", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("after " + std::to_string(c.pedGreetings) + " greetings of the ped");
        pedInfos.clear();
        PedGreets(c.pedGreetings);
        // Two player greetings in a row: the ped does not greet back, so the stage holds.
        for (int reply = 0; reply < 2; ++reply) {
            Report(kPed, {PlayerGreetedPed});
            const LinePick pick = Expect(c.list);
            const int frame = Frame();
            const int32_t expectedStage = reply == 0 ? c.stageRun : c.stageAfter;
            EXPECT_EQ(Trace(frame), Join({{"player greeted ped"},
                                          pick.Trace(),
                                          {"Greet Num that Ran: " + std::to_string(expectedStage),
                                           "PedInfo Size: 1"}}));
        }
        // The stage after the second reply, as a third one runs it.
        EXPECT_EQ(GreetingSeen(kPed).stage, c.stageAfter);
    }
}

// The first greeting by time of day: the morning window (05:31 to 11:59) and the evening window
// (20:00 to 21:59) draw a coin; outside them, and on the other side of the coin, the roster
// answers. The minute is asked only at five o'clock, the hour once.
TEST_F(GreetingTest, TheTimeOfDayDecidesWhetherACoinIsTossedForAMorningOrEveningLine) {
    struct Case {
        int32_t hour;
        int32_t minute;
        int32_t drawn;      // -1: no draw is made
        const char* label;  // "morning", "evening" or "" for the roster's answer
    };
    std::vector<Case> cases = {
        {5, 30, -1, ""},       {5, 0, -1, ""},         {5, 31, 1, "morning"},
        {5, 59, 1, "morning"}, {5, 31, 0, ""},         {20, 0, 1, "evening"},
        {20, 0, 0, ""},        {21, 59, 1, "evening"}, {21, 15, 0, ""},
    };
    for (int32_t hour = 6; hour <= 11; ++hour) {
        cases.push_back({hour, 45, 1, "morning"});
        cases.push_back({hour, 45, 0, ""});
    }
    for (int32_t hour : {0, 1, 2, 3, 4, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23}) {
        cases.push_back({hour, 45, -1, ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + " draw " +
                     std::to_string(c.drawn));
        pedInfos.clear();
        State().hour = c.hour;
        State().minute = c.minute;
        Report(kPed, {PlayerGreetedPed});
        if (c.drawn >= 0) {
            Draws({{2, static_cast<uint32_t>(c.drawn)}});
        }
        const std::string label = c.label;
        const char* list = label == "morning"   ? "morningGreetLines"
                           : label == "evening" ? "eveningGreetLines"
                                                : "greetLines";
        const LinePick pick = Expect(list);
        const int frame = Frame();

        Lines trace = {"player greeted ped"};
        if (c.drawn >= 0) {
            trace.push_back(expected::DrawTrace(c.drawn));
        }
        if (!label.empty()) {
            trace.push_back(label);
        }
        social::Append(trace, pick.Trace());
        social::Append(trace, {"Greet Num that Ran: 1", "PedInfo Size: 1"});
        EXPECT_EQ(Trace(frame), trace);

        Lines calls = AsksUpToPlayerGreeting(kPed);
        calls.push_back("GetClockHours() -> " + std::to_string(c.hour));
        if (c.hour == 5) {
            calls.push_back("GetClockMinutes() -> " + std::to_string(c.minute));
        }
        if (label.empty()) {
            social::Append(calls, RosterCalls(kPed, -1));
        }
        social::Append(calls, pick.Calls(0));
        EXPECT_EQ(Calls(frame).slots.at(0), calls);
    }
}

TEST_F(GreetingTest, AFarewellAtStageThreeIsABedtimeLineFromOneToThreeAtNight) {
    for (int32_t hour = 0; hour < 24; ++hour) {
        SCOPED_TRACE("hour " + std::to_string(hour));
        pedInfos.clear();
        PedGreets(2);
        State().hour = hour;
        State().minute = 45;
        Report(kPed, {PlayerGreetedPed});
        const LinePick pick = Expect(hour >= 1 && hour <= 3 ? "bedtimeLines" : "goodbyeLines");
        const int frame = Frame();
        EXPECT_EQ(Trace(frame), Join({{"player greeted ped"},
                                      pick.Trace(),
                                      {"Greet Num that Ran: 3", "PedInfo Size: 1"}}));
        // One look at the clock's hour; the minute does not matter here, not even at five.
        EXPECT_EQ(Calls(frame).slots.at(0), Join({AsksUpToPlayerGreeting(kPed),
                                                  {"GetClockHours() -> " + std::to_string(hour)},
                                                  pick.Calls(0)}));
    }
}

TEST(GreetingRosterTest, EachCampMemberIsGreetedWithTheirOwnLinesAfterTheRowsBeforeThem) {
    const std::vector<CampMemberRow>& roster = CampRoster();
    for (int row = 0; row < static_cast<int>(roster.size()); ++row) {
        const CampMemberRow& member = roster[static_cast<size_t>(row)];
        SCOPED_TRACE(member.model);
        sim::Simulator game;
        game.RunFrame();
        const int32_t ped = 500 + row;
        game.world.state.peds[ped] = sim::Ped{ped, member.trace, member.model};
        game.world.state.nearby = {ped};
        game.world.state.events[ped] = {PlayerGreetedPed};
        const LinePick pick = social::DistinctLine(member.list);
        game.world.ForceDraws(pick.Draws());
        game.RunFrame();

        EXPECT_EQ(game.world.TraceOfFrame(2), Join({{"player greeted ped", member.trace},
                                                    pick.Trace(),
                                                    {"Greet Num that Ran: 1", "PedInfo Size: 1"}}));
        EXPECT_EQ(social::SplitFrame(game.world.CallsOfFrame(2)).slots.at(0),
                  Join({AsksUpToPlayerGreeting(ped),
                        {"GetClockHours() -> 12"},
                        RosterCalls(ped, row),
                        pick.Calls(0)}));
        social::ExpectForcedDrawsUsed(game.world);
    }
}

TEST_F(GreetingTest, APedOfNoCampRowGetsTheGeneralGreetingWithNoNamePrinted) {
    AddPed(kPed, "CS_dutchbrother");  // close to a camp model, but none
    Report(kPed, {PlayerGreetedPed});
    const LinePick pick = Expect("greetLines");
    const int frame = Frame();
    EXPECT_EQ(
        Trace(frame),
        Join({{"player greeted ped"}, pick.Trace(), {"Greet Num that Ran: 1", "PedInfo Size: 1"}}));
    EXPECT_EQ(Calls(frame).slots.at(0), Join({AsksUpToPlayerGreeting(kPed),
                                              {"GetClockHours() -> 12"},
                                              RosterCalls(kPed, -1),
                                              pick.Calls(0)}));
}

TEST_F(GreetingTest, ACampMemberInTheMorningGetsTheMorningLineOrTheirOwnByTheCoin) {
    AddPed(kPed, "CS_MicahBell");
    State().hour = 8;
    Report(kPed, {PlayerGreetedPed});
    Draws({{2, 1}});
    const LinePick morning = Expect("morningGreetLines");
    const int first = Frame();
    EXPECT_EQ(Trace(first), Join({{"player greeted ped", "Returned Random Number: 1", "morning"},
                                  morning.Trace(),
                                  {"Greet Num that Ran: 1", "PedInfo Size: 1"}}));
    // The morning line needs no roster.
    EXPECT_EQ(Calls(first).slots.at(0),
              Join({AsksUpToPlayerGreeting(kPed), {"GetClockHours() -> 8"}, morning.Calls(0)}));

    Report(kPed, {PlayerGreetedPed});
    Draws({{2, 0}});
    const LinePick micah = Expect("greetMicahLines");
    const int second = Frame();
    EXPECT_EQ(Trace(second), Join({{"player greeted ped", "Returned Random Number: 0", "micah"},
                                   micah.Trace(),
                                   {"Greet Num that Ran: 1", "PedInfo Size: 1"}}));
    EXPECT_EQ(Calls(second).slots.at(0), Join({AsksUpToPlayerGreeting(kPed),
                                               {"GetClockHours() -> 8"},
                                               RosterCalls(kPed, 6),
                                               micah.Calls(0)}));
}

// The listener of a greeting reply is the ped last targeted, not the greeted ped.
TEST_F(GreetingTest, TheReplyIsSpokenToTheLastTargetedPed) {
    AddPed(77);
    State().lockOn.entity = 77;
    Frame();
    State().lockOn.entity = 0;
    Report(kPed, {PlayerGreetedPed});
    const LinePick pick = Expect("greetLines");
    const int frame = Frame();
    EXPECT_EQ(Calls(frame).slots.at(0), Join({AsksUpToPlayerGreeting(kPed),
                                              {"GetClockHours() -> 12"},
                                              RosterCalls(kPed, -1),
                                              pick.Calls(77)}));
}

}  // namespace
