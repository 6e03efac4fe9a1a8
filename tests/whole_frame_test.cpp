// One busy frame from end to end: the player rides and urges the horse on while holding the stop
// control, a camp member is greeted and another ped bumps into the player, the speech window from
// the last frame's prompt cuts the game's own speech, and the player threatens a new target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/social_fixture.h"

namespace {

using social::Join;
using social::LinePick;
using social::Lines;

class WholeFrameTest : public social::SocialGame {};

Lines Traced(std::initializer_list<std::string> lines) {
    Lines traced;
    for (const std::string& line : lines) {
        traced.push_back(expected::TraceLogLine(line));
    }
    return traced;
}

TEST_F(WholeFrameTest, EveryStepRunsInItsPlaceInOneFrame) {
    constexpr int32_t kOldTarget = 20;
    constexpr int32_t kNewTarget = 21;
    constexpr int32_t kLenny = 101;
    constexpr int32_t kStranger = 102;
    AddPed(kOldTarget);
    AddPed(kNewTarget).testE33F98BD = 1;
    AddPed(kLenny, "CS_lenny");
    AddPed(kStranger);

    // The frame before: a positive press that says nothing opens the speech window.
    State().lockOn.entity = kOldTarget;
    Press("INPUT_INTERACT_LOCKON_POS");
    ASSERT_TRUE(Trace(Frame()).empty());

    State().playerOnMount = true;
    State().mount = 99;
    State().mountSpeed = 12.0F;
    Press("INPUT_HORSE_SPRINT");
    State().controlsHeld.insert("INPUT_HORSE_STOP");
    State().hour = 20;
    Near({kLenny, kStranger});
    Report(kLenny, {PlayerGreetedPed});
    Report(kStranger, {Bump});
    State().ambientSpeechPlaying = true;
    State().lockOn.entity = kNewTarget;
    Press("INPUT_INTERACT_LOCKON_ROB");

    // The draws in the order the frame makes them.
    const LinePick giddyUp = Expect("giddyUpLines");
    Draws({{2, 0}});  // the evening coin falls to the roster
    const LinePick lenny = Expect("greetLennyLines");
    Draws({{8, 1}});
    const LinePick bump = Expect("bumpLines");
    Draws({{3, 2}});
    const LinePick threaten = Expect("threatenLines");
    const int frame = Frame();

    // The sample, on a horse.
    Lines expected = expected::SampleCalls();
    expected.back() = "IsPedOnMount(1) -> 1";
    // Riding: the sprint line, then the stop control held at speed (its first held frame).
    social::Append(expected, {social::HashCall("INPUT_HORSE_SPRINT"),
                              "ControlPressedThisFrame(0, hash(\"INPUT_HORSE_SPRINT\")) -> 1"});
    social::Append(expected, Traced({"0", "horse sprint"}));
    social::Append(expected, giddyUp.Log(kOldTarget));
    social::Append(expected, {"GetMountOf(1) -> 99", "GetEntitySpeed(99) -> 12",
                              social::HashCall("INPUT_HORSE_STOP"),
                              "ControlHeld(0, hash(\"INPUT_HORSE_STOP\")) -> 1"});
    social::Append(expected, Traced({"HI", "0"}));
    social::Append(expected, {social::HashCall("INPUT_HORSE_STOP"),
                              "ControlReleasedThisFrame(0, hash(\"INPUT_HORSE_STOP\")) -> 0"});
    // The social pass: Lenny greeted in the evening, then the bump.
    social::Append(expected, social::SlotAsks(kLenny, {PlayerGreetedPed}, 3));
    social::Append(expected, Traced({"player greeted ped"}));
    expected.push_back("GetClockHours() -> 20");
    expected.push_back(expected::DrawLogLine(expected::DrawWords(2, 0, true)));
    social::Append(expected, Traced({"Returned Random Number: 0"}));
    for (const char* model : {"CS_dutch", "CS_hoseamatthews", "CS_billwilliamson", "CS_johnmarston",
                              "CS_javierescuella", "CS_sean", "CS_MicahBell", "CS_charlessmith"}) {
        social::Append(expected, social::ModelTest(kLenny, model, 0));
    }
    social::Append(expected, social::ModelTest(kLenny, "CS_lenny", 1));
    social::Append(expected, Traced({"lenny"}));
    social::Append(expected, lenny.Log(kOldTarget));
    social::Append(expected, Traced({"Greet Num that Ran: 1", "PedInfo Size: 1"}));
    social::Append(expected, social::SlotAsks(kStranger, {Bump}, 7));
    expected.push_back(expected::DrawLogLine(expected::DrawWords(8, 1, true)));
    social::Append(expected, Traced({"Returned Random Number: 1"}));
    social::Append(expected, bump.Log(kOldTarget));
    social::Append(expected, Traced({"bump"}));
    for (int slot = 3; slot <= expected::kNearbySlots; ++slot) {
        social::Append(expected, social::QuietSlot(0));
    }
    // The speech window, the combat test, then the new target and its threat.
    social::Append(expected, {"IsAmbientSpeechPlaying(1) -> 1"});
    social::Append(expected, Traced({"stopped, time since last itneract: 0"}));
    social::Append(expected, {"StopAmbientSpeech(1, 0)", "IsPedInCombat(1, 0) -> 0",
                              "GetLockOnEntity(0, &block) -> 1", "IsEntityPed(21) -> 1",
                              "PedFromEntity(21) -> 21", "SetAmbientVoiceName(1, \"arthur\")",
                              "IsAmbientSpeechPlaying(1) -> 0", "IsPedHuman(21) -> 1"});
    social::Append(expected, social::ControlTest("INPUT_INTERACT_LOCKON_ROB", 1));
    expected.push_back("PedPlayerTestE33F98BD(21, 0, 0) -> 1");
    expected.push_back(expected::DrawLogLine(expected::DrawWords(3, 2, true)));
    social::Append(expected, Traced({"Returned Random Number: 2"}));
    social::Append(expected, {"PedTest6D9F5FAA(21) -> 0", "IsPedFleeing(21) -> 0"});
    social::Append(expected, threaten.Log(kNewTarget));
    social::Append(expected, Traced({"threaten"}));
    expected.push_back(expected::HostLogLine("scriptWait(0)"));

    EXPECT_EQ(LogOfFrame(frame), expected);

    // What the game was asked to say, to whom: the lines before the lock-on step still go to the
    // ped targeted last frame.
    std::vector<std::string> spoken;
    for (const sim::SpokenLine& line : game.world.Spoken()) {
        spoken.push_back(line.line + " " + line.voice + " " + std::to_string(line.variation) +
                         " to " + std::to_string(line.listener));
    }
    const auto said = [](const LinePick& pick, int32_t listener) {
        return pick.line + " " + pick.voice + " " + std::to_string(pick.variation) + " to " +
               std::to_string(listener);
    };
    EXPECT_EQ(spoken, (Lines{said(giddyUp, kOldTarget), said(lenny, kOldTarget),
                             said(bump, kOldTarget), said(threaten, kNewTarget)}));
    EXPECT_EQ(State().playerVoice, "arthur");
    EXPECT_FALSE(State().ambientSpeechPlaying);
}

}  // namespace
