// Riding as the player hears it: urging the horse on says a giddy-up line, holding the stop
// control at speed says a whoa line, each with its cool-down; off the horse nothing is asked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "behaviour/frame_state.h"
#include "behaviour/main_loop.h"
#include "catalogue/catalogue.h"
#include "sim/host/simulator.h"
#include "sim/world/joaat.h"
#include "tests/expected_calls.h"
#include "tests/forced_draws.h"

namespace {

// The simulated clock counts in nanoseconds, so the step and cool-down values below are built from
// this unit. They need 64 bits: 60 * kSecond is 60,000,000,000, far beyond int32_t.
constexpr int64_t kMillisecond = 1000000;
constexpr int64_t kSecond = 1000 * kMillisecond;
// The handle given to the horse. It comes back in the expected calls as "GetMountOf(1) -> 7" and
// "GetEntitySpeed(7)", so those texts must change with it.
constexpr int32_t kMount = 7;

using expected::HashCall;
using expected::HashHex;

// Builds the recorded text of one control query, which is compared as a whole string.
// ControlCall("ControlHeld", "INPUT_HORSE_STOP", 0) gives: ControlHeld(0,
// hash("INPUT_HORSE_STOP")) -> 0.
std::string ControlCall(const char* native, const char* control, int result) {
    return std::string(native) + "(0, hash(\"" + control + "\")) -> " + std::to_string(result);
}

// Fixes the shared helper's first argument at 1 and its last at 0, so the tests here vary just the
// line, the voice and the variation. The variation counts from one, while the forced draw behind
// it counts from zero.
std::vector<std::string> PlaybackCalls(const std::string& line, const std::string& voice,
                                       int32_t variation) {
    return expected::PlaybackCalls(1, line, voice, variation, 0);
}

using expected::PlaybackTrace;

// Takes the first list by value and appends to that copy, so "calls = Join(calls, ...)" is well
// defined and constants such as the expected whoa trace are not changed.
std::vector<std::string> Join(std::vector<std::string> first,
                              const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

bool StartsWith(const std::string& text, const char* prefix) {
    // A reverse search limited to position 0 can match at the very start or not at all, so the
    // rest of the text is not scanned.
    return text.rfind(prefix, 0) == 0;
}

// The riding step's calls of one frame: after the mount test, before the social pass.
std::vector<std::string> RidingCalls(const sim::World& world, int frame) {
    // Cuts a window out of the frame's calls. If the mount test is missing the result is empty; if
    // no social event is asked for, the window runs to the end of the frame.
    const std::vector<std::string> calls = world.CallsOfFrame(frame);
    std::vector<std::string> riding;
    bool inRiding = false;
    for (const std::string& call : calls) {
        // Tested before the push below, so the first call of the social pass ends the window
        // without becoming part of it.
        if (StartsWith(call, "HasSocialEvent(")) {
            break;
        }
        // Stands before the flag is set, so the mount test itself is left out and collecting
        // begins with the call after it.
        if (inRiding) {
            riding.push_back(call);
        }
        // The prefix stops short of the result, so the window opens whether the player is mounted
        // or not.
        if (StartsWith(call, "IsPedOnMount(1)")) {
            inRiding = true;
        }
    }
    return riding;
}

// The script running, the player on a horse at a walk; frames are placed on the clock by hand.
class RidingTest : public ::testing::Test {
protected:
    // The first frame runs on foot, before the horse is given. The walk of 3.0 lies below the 10.0
    // the stop control needs, so a test about stopping has to raise the speed, as HoldStop does.
    RidingTest() {
        game.RunFrame();  // start-up and a first idle frame
        game.world.state.playerOnMount = true;
        game.world.state.mount = kMount;
        game.world.state.mountSpeed = 3.0F;
    }
    // Checks the forced draws after the body of each test in this fixture, so a test should force
    // draws just for the frames that consume them.
    void TearDown() override { social::ExpectForcedDrawsUsed(game.world); }

    // Runs the next frame `after` nanoseconds after the previous one.
    void FrameAfter(int64_t after) {
        // The step has to be set before the frame runs, because it places that very frame on the
        // clock. It also sets the time that cool-downs and holds are measured by.
        game.world.stepNanos = after;
        game.RunFrame();
    }
    // A press belongs to a single frame, so a test calls this again before each frame that needs
    // one.
    void PressSprint() { game.world.state.controlsPressed.insert("INPUT_HORSE_SPRINT"); }
    // Replaces the whole set of held controls. The hold stays in place over the following frames
    // until ReleaseStop, so one call is enough for a long hold.
    void HoldStop(float speed) {
        game.world.state.mountSpeed = speed;
        game.world.state.controlsHeld = {"INPUT_HORSE_STOP"};
    }
    // Held and released are separate sets: the control must leave the first and appear in the
    // second to look like a real release.
    void ReleaseStop() {
        game.world.state.controlsHeld.clear();
        game.world.state.controlsReleased = {"INPUT_HORSE_STOP"};
    }
    // Reads the frame run last, so it must be called before the next FrameAfter.
    std::vector<std::string> Trace() const { return game.world.TraceOfFrame(game.world.frame); }
    // Counts the lines since the simulator started, not those of the latest frame.
    size_t SpokenCount() const { return game.world.Spoken().size(); }

    sim::Simulator game;
};

TEST_F(RidingTest, SprintTracesTheLatchAndPlaysAGiddyUpLine) {
    // Fast enough for the stop control to count, yet the expected trace holds no "HI", since that
    // control is not held.
    game.world.state.mountSpeed = 10.5F;
    PressSprint();
    // Each pair is a bound and the value drawn below it. Value 1 of 4 picks the entry
    // GIDDY_UP_ESCALATED, and value 26 of 27 becomes variation 27, as variations count from one.
    game.world.ForceDraws({{4, 1}, {27, 26}});
    FrameAfter(16 * kMillisecond);

    const std::vector<std::string> trace =
        Join({"0", "horse sprint"}, PlaybackTrace(1, "GIDDY_UP_ESCALATED", "SADIE_ADLER", 27));
    EXPECT_EQ(Trace(), trace);
    // The order is part of the check: the sprint test and its whole playback come first, then the
    // speed, then the two stop queries. The stop control's hash is asked for anew before each of
    // its queries.
    std::vector<std::string> calls = {
        HashCall("INPUT_HORSE_SPRINT"),
        ControlCall("ControlPressedThisFrame", "INPUT_HORSE_SPRINT", 1)};
    calls = Join(calls, PlaybackCalls("GIDDY_UP_ESCALATED", "SADIE_ADLER", 27));
    calls = Join(calls,
                 {"GetMountOf(1) -> 7", "GetEntitySpeed(7) -> 10.5", HashCall("INPUT_HORSE_STOP"),
                  ControlCall("ControlHeld", "INPUT_HORSE_STOP", 0), HashCall("INPUT_HORSE_STOP"),
                  ControlCall("ControlReleasedThisFrame", "INPUT_HORSE_STOP", 0)});
    EXPECT_EQ(RidingCalls(game.world, game.world.frame), calls);
}

TEST_F(RidingTest, PressesWithinTheCooldownPlayOneLine) {
    PressSprint();
    FrameAfter(16 * kMillisecond);
    // Without a first line there would be no cool-down, and the silent presses below would prove
    // nothing.
    ASSERT_EQ(SpokenCount(), 1U);
    // The presses fall 1 to 10 seconds after the line, all inside the cool-down. A refused press
    // leaves no trace at all, not even the "0" that precedes "horse sprint".
    for (int press = 0; press < 10; ++press) {
        PressSprint();
        FrameAfter(kSecond);
        EXPECT_TRUE(Trace().empty()) << "press " << press;
    }
    EXPECT_EQ(SpokenCount(), 1U);
}

// The cool-down ends once more than 15 whole seconds have passed since the line.
TEST(RidingCooldownTest, SprintCooldownEndsAfterSixteenSeconds) {
    enum class Press { Refused, Accepted };
    struct Case {
        int64_t after;
        Press press;
    };
    // Elapsed time is cut down to whole seconds before it is compared. 15.9 s and 16 s less one
    // nanosecond both count as 15 and are refused; exactly 16 s counts as 16, is more than 15 and
    // is accepted.
    const std::vector<Case> cases = {
        {kSecond, Press::Refused},
        {15 * kSecond, Press::Refused},
        {15900 * kMillisecond, Press::Refused},
        {16 * kSecond - 1, Press::Refused},
        {16 * kSecond, Press::Accepted},
        {16 * kSecond + 1, Press::Accepted},
        {60 * kSecond, Press::Accepted},
    };
    for (const Case& press : cases) {
        SCOPED_TRACE(std::to_string(press.after) + " ns after the line");
        // A new simulator for each case keeps the cool-down of one case from reaching the next.
        sim::Simulator fresh;
        fresh.RunFrame();
        fresh.world.state.playerOnMount = true;
        fresh.world.state.mount = kMount;
        fresh.world.state.controlsPressed = {"INPUT_HORSE_SPRINT"};
        fresh.RunFrame();
        ASSERT_EQ(fresh.world.Spoken().size(), 1U);
        // The line went out in the frame just run, so this step is exactly the age of the line
        // when the second press is read.
        fresh.world.stepNanos = press.after;
        fresh.world.state.controlsPressed = {"INPUT_HORSE_SPRINT"};
        fresh.RunFrame();
        const bool accepted = press.press == Press::Accepted;
        EXPECT_EQ(fresh.world.Spoken().size(), accepted ? 2U : 1U);
        const std::vector<std::string> trace = fresh.world.TraceOfFrame(fresh.world.frame);
        // The draws are not forced here, so which line plays is open. The test therefore compares
        // the first two trace lines and the count, not the playback.
        if (accepted) {
            ASSERT_GE(trace.size(), 2U);
            EXPECT_EQ(trace[0], "0");
            EXPECT_EQ(trace[1], "horse sprint");
        } else {
            EXPECT_TRUE(trace.empty());
        }
    }
}

// The second press comes 32 ms after the first line, long before 16 seconds are over. It is
// accepted because the one frame without a mount clears the sprint latch.
TEST_F(RidingTest, AOneFrameDismountEndsTheSprintCooldown) {
    PressSprint();
    FrameAfter(16 * kMillisecond);
    game.world.state.playerOnMount = false;
    FrameAfter(16 * kMillisecond);
    game.world.state.playerOnMount = true;
    PressSprint();
    FrameAfter(16 * kMillisecond);
    ASSERT_EQ(SpokenCount(), 2U);
    EXPECT_EQ(game.world.Spoken()[1].frame, game.world.frame);
    EXPECT_EQ(Trace()[0], "0");
    EXPECT_EQ(Trace()[1], "horse sprint");
}

// Held at speed: "HI" and the hold time every frame, the whoa line once the hold passes 250 ms,
// and again each time the whoa cool-down ends while the control stays down.
TEST_F(RidingTest, AStopHeldAtSpeedSaysWhoaAfterTheHoldAndAfterEachCooldown) {
    HoldStop(10.5F);
    // The drawn values matter just for steps that speak; the quiet steps carry zeros that are not
    // used.
    struct Step {
        int64_t after;
        std::vector<std::string> trace;
        uint32_t drawnEntry;
        uint32_t drawnVariation;
    };
    const std::vector<std::string> whoa = PlaybackTrace(0, "WHOA", "SADIE_ADLER_ES", 3);
    const std::vector<std::string> escalated =
        PlaybackTrace(1, "WHOA_ESCALATED", "SADIE_ADLER_ES", 15);
    // The first frame starts the hold at 0. After 250.9 ms the time is cut to 250, which does not
    // pass the limit; 0.1 ms later it is 251 and the line plays. From there 2 s and 4 s less one
    // nanosecond make 5 whole seconds, still too few, and the last nanosecond completes the sixth.
    const std::vector<Step> steps = {
        {16 * kMillisecond, {"HI", "0"}, 0, 0},
        {100 * kMillisecond, {"HI", "100"}, 0, 0},
        {150 * kMillisecond + 900000, {"HI", "250"}, 0, 0},
        {100000, Join({"HI", "251", "play sound "}, whoa), 0, 2},
        // The whoa line went out at 251 ms; its cool-down needs more than 5 whole seconds.
        {2 * kSecond, {"HI", "2251"}, 0, 0},
        {4 * kSecond - 1, {"HI", "6250"}, 0, 0},
        {1, Join({"HI", "6251", "play sound "}, escalated), 1, 14},
        {16 * kMillisecond, {"HI", "6267"}, 0, 0},
    };
    for (size_t index = 0; index < steps.size(); ++index) {
        const Step& step = steps[index];
        SCOPED_TRACE("step " + std::to_string(index));
        // A quiet frame traces just "HI" and the time, so a longer expected trace marks a frame
        // that speaks and needs draws. The second bound follows the entry: 20 variations for WHOA,
        // 15 for WHOA_ESCALATED.
        if (step.trace.size() > 2) {
            game.world.ForceDraws(
                {{2, step.drawnEntry}, {step.drawnEntry == 0 ? 20U : 15U, step.drawnVariation}});
        }
        FrameAfter(step.after);
        EXPECT_EQ(Trace(), step.trace);
    }
    EXPECT_EQ(SpokenCount(), 2U);
}

TEST_F(RidingTest, TheWhoaFrameAsksForTheLineBetweenTheHoldAndTheReleaseTest) {
    HoldStop(10.5F);
    // This frame starts the hold at 0, so the next one measures 300 ms, past the limit of 250.
    FrameAfter(16 * kMillisecond);
    game.world.ForceDraws({{2, 1}, {15, 0}});
    FrameAfter(300 * kMillisecond);
    std::vector<std::string> calls = {
        HashCall("INPUT_HORSE_SPRINT"),
        ControlCall("ControlPressedThisFrame", "INPUT_HORSE_SPRINT", 0),
        "GetMountOf(1) -> 7",
        "GetEntitySpeed(7) -> 10.5",
        HashCall("INPUT_HORSE_STOP"),
        ControlCall("ControlHeld", "INPUT_HORSE_STOP", 1)};
    // The playback sits between the held query and the released query, so a release is looked for
    // even in a frame that speaks.
    calls = Join(calls, PlaybackCalls("WHOA_ESCALATED", "SADIE_ADLER_ES", 1));
    calls = Join(calls, {HashCall("INPUT_HORSE_STOP"),
                         ControlCall("ControlReleasedThisFrame", "INPUT_HORSE_STOP", 0)});
    EXPECT_EQ(RidingCalls(game.world, game.world.frame), calls);
    EXPECT_EQ(Trace(), Join({"HI", "300", "play sound "},
                            PlaybackTrace(1, "WHOA_ESCALATED", "SADIE_ADLER_ES", 1)));
}

// Only a mount faster than 10.0 counts; a slower frame does not start the hold timer.
TEST(RidingSpeedTest, TheStopCountsOnlyAboveTheSpeedThreshold) {
    enum class Stop { Ignored, Counts };
    struct Case {
        float speed;
        Stop stop;
    };
    // The comparison is strict: 10.0 itself is ignored, while the next float above it, the
    // smallest step possible, already counts.
    const std::vector<Case> cases = {
        {0.0F, Stop::Ignored},  {9.5F, Stop::Ignored},
        {10.0F, Stop::Ignored}, {std::nextafter(10.0F, 11.0F), Stop::Counts},
        {10.5F, Stop::Counts},  {25.0F, Stop::Counts},
    };
    for (const Case& speed : cases) {
        const bool counts = speed.stop == Stop::Counts;
        SCOPED_TRACE("speed " + std::to_string(speed.speed));
        sim::Simulator fresh;
        fresh.RunFrame();
        fresh.world.state.playerOnMount = true;
        fresh.world.state.mount = kMount;
        fresh.world.state.mountSpeed = speed.speed;
        fresh.world.state.controlsHeld = {"INPUT_HORSE_STOP"};
        fresh.world.stepNanos = 16 * kMillisecond;
        fresh.RunFrame();
        const std::vector<std::string> trace = fresh.world.TraceOfFrame(fresh.world.frame);
        if (counts) {
            EXPECT_EQ(trace, (std::vector<std::string>{"HI", "0"}));
        } else {
            EXPECT_TRUE(trace.empty());
        }
        // A second later at speed: the hold is timed from here unless it had started above.
        fresh.world.state.mountSpeed = 10.5F;
        fresh.world.stepNanos = kSecond;
        fresh.RunFrame();
        const std::vector<std::string> later = fresh.world.TraceOfFrame(fresh.world.frame);
        // A case that counted also speaks in this frame and traces more lines, so the length is a
        // lower bound and just the first two are compared.
        ASSERT_GE(later.size(), 2U);
        EXPECT_EQ(later[0], "HI");
        // A hold begun in the earlier frame is now 1000 ms old and past 250, so the whoa line
        // plays. Otherwise it begins here at 0 and nothing is said.
        EXPECT_EQ(later[1], counts ? "1000" : "0");
        EXPECT_EQ(fresh.world.Spoken().size(), counts ? 1U : 0U);
    }
}

TEST_F(RidingTest, AReleaseWhileRidingEndsTheHoldAtAnySpeed) {
    HoldStop(10.5F);
    FrameAfter(16 * kMillisecond);
    // Below the threshold the held control would be ignored, but the release is still read and
    // still ends the hold.
    game.world.state.mountSpeed = 4.0F;
    ReleaseStop();
    FrameAfter(100 * kMillisecond);
    EXPECT_TRUE(Trace().empty());
    HoldStop(10.5F);
    FrameAfter(2 * kSecond);
    // Had the old hold survived, this would read 2100 and a line would be spoken.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"HI", "0"}));
    EXPECT_EQ(SpokenCount(), 0U);
}

TEST_F(RidingTest, AReleaseOffTheHorseLeavesTheHoldRunning) {
    HoldStop(10.5F);
    FrameAfter(16 * kMillisecond);
    // The player is off the horse before the control is let go, so the release falls in a frame
    // that does not ask for it.
    game.world.state.playerOnMount = false;
    ReleaseStop();
    FrameAfter(100 * kMillisecond);
    EXPECT_TRUE(Trace().empty());
    // Back on and holding again: measured from the old start, so the whoa line comes at once.
    game.world.state.playerOnMount = true;
    HoldStop(10.5F);
    // Value 0 of 2 picks WHOA and value 19 of 20 its variation 20. The hold is then 100 ms + 2000
    // ms = 2100 ms old.
    game.world.ForceDraws({{2, 0}, {20, 19}});
    FrameAfter(2 * kSecond);
    EXPECT_EQ(Trace(),
              Join({"HI", "2100", "play sound "}, PlaybackTrace(0, "WHOA", "SADIE_ADLER_ES", 20)));
}

TEST_F(RidingTest, TheWhoaCooldownSurvivesADismount) {
    HoldStop(10.5F);
    FrameAfter(16 * kMillisecond);
    FrameAfter(300 * kMillisecond);
    ASSERT_EQ(SpokenCount(), 1U);
    game.world.state.playerOnMount = false;
    FrameAfter(16 * kMillisecond);
    game.world.state.playerOnMount = true;
    FrameAfter(kSecond);
    // The hold ran on through the frame off the horse: 300 + 16 + 1000 = 1316 ms. The line is just
    // 1016 ms old, so its cool-down still silences this frame, unlike the sprint's, which a
    // dismount ends.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"HI", "1316"}));
    EXPECT_EQ(SpokenCount(), 1U);
}

TEST_F(RidingTest, OffTheHorseNoControlIsAskedAndNothingIsTraced) {
    game.world.state.playerOnMount = false;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Each input that could cause a riding action is set at once, so the silence can come from
        // the missing mount alone.
        PressSprint();
        HoldStop(20.0F);
        game.world.state.controlsReleased = {"INPUT_HORSE_STOP"};
        FrameAfter(kSecond);
        EXPECT_TRUE(Trace().empty());
        const std::vector<std::string> calls = game.world.CallsOfFrame(game.world.frame);
        // Guards the index below; the mount test is the fifth call of the frame.
        ASSERT_GE(calls.size(), 5U);
        EXPECT_EQ(calls[4], "IsPedOnMount(1) -> 0");
        for (const std::string& call : calls) {
            // This prefix covers the pressed, held and released queries together.
            EXPECT_FALSE(StartsWith(call, "Control")) << call;
            EXPECT_FALSE(StartsWith(call, "GetMountOf")) << call;
            EXPECT_FALSE(StartsWith(call, "GetEntitySpeed")) << call;
            EXPECT_FALSE(StartsWith(call, "HashOfName")) << call;
        }
    }
    EXPECT_EQ(SpokenCount(), 0U);
}

// The riding gate, frame by frame: without a mount only the sprint latch is cleared.
class RidingGateTest : public ::testing::Test {
protected:
    // The simulator is created unattached, so the test builds the catalogue itself and calls the
    // frame function on a state it owns.
    RidingGateTest() : game(Options()) { BuildCatalogue(); }

    // Static, because it is called in the initializer list, before the fixture's members exist.
    static sim::SimulatorOptions Options() {
        sim::SimulatorOptions options;
        options.attach = false;
        return options;
    }

    FrameState RecentState() const {
        const int64_t now = game.world.clockNanos;
        FrameState state;
        state.sprintLatch = true;
        state.sprintLineTime = now - kSecond;
        state.whoaLatch = true;
        state.whoaLineTime = now - 2 * kSecond;
        state.stopHoldActive = true;
        state.stopHoldStart = now - 3 * kSecond;
        state.lastInteractTime = now - 100 * kSecond;
        state.antagonizeMark = "F";
        return state;
    }

    // The state is passed by reference and carries over from frame to frame, while the sample is
    // new each time. The call must lie between BeginFrame and EndFrame.
    void Frame(FrameState& state) {
        FrameSample sample;
        game.world.BeginFrame();
        RunFrame(state, sample);
        game.world.EndFrame();
    }

    // Flattens the state into one string, so a mismatch prints both states in full. A new field of
    // FrameState is compared here only once it is added to this list.
    static std::string Show(const FrameState& state) {
        return std::to_string(state.sprintLatch) + " " + std::to_string(state.sprintLineTime) +
               " " + std::to_string(state.whoaLatch) + " " + std::to_string(state.whoaLineTime) +
               " " + std::to_string(state.stopHoldActive) + " " +
               std::to_string(state.stopHoldStart) + " " + std::to_string(state.lastInteractTime) +
               " " + state.antagonizeMark;
    }

    sim::Simulator game;
};

TEST_F(RidingGateTest, WithoutAMountOnlyTheSprintLatchIsCleared) {
    game.world.BeginFrame();
    FrameState state = RecentState();
    FrameState expected = state;
    // The latch alone changes; the time of the sprint line and the whole whoa and hold state must
    // stay as they were.
    expected.sprintLatch = false;
    game.world.EndFrame();

    game.world.state.playerOnMount = false;
    Frame(state);
    EXPECT_EQ(Show(state), Show(expected));
    // A second frame without a mount, with the latch already cleared, must change nothing more.
    Frame(state);
    EXPECT_EQ(Show(state), Show(expected));
}

TEST_F(RidingGateTest, OnAMountWithNothingPressedTheStateIsKept) {
    game.world.BeginFrame();
    FrameState state = RecentState();
    const FrameState expected = state;
    game.world.EndFrame();

    game.world.state.playerOnMount = true;
    game.world.state.mount = kMount;
    // Fast enough for the stop to count, but nothing is held. The active hold still stays active,
    // because a release ends it, not the mere absence of the held control.
    game.world.state.mountSpeed = 12.0F;
    Frame(state);
    EXPECT_EQ(Show(state), Show(expected));
    EXPECT_TRUE(game.world.AllTrace().empty());
}

}  // namespace
