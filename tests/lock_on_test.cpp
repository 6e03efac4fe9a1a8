// The lock-on step: finding the player's target, and the rob, positive and negative prompts with
// the target tests that choose between threatening, robbing, calling out and sending off.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/natives.h"
#include "tests/social_fixture.h"

namespace {

using social::Join;
using social::LinePick;
using social::Lines;

// The handle is written into the expected call texts by TargetTest, so a ped stored in a world
// under another handle would match none of them. Ped 101, used further down, is a bystander that
// reports events and is not the one aimed at.
constexpr int32_t kTarget = 20;

// Builds the expected test of one prompt's control from its short name: Control("ROB", 1) stands
// for INPUT_INTERACT_LOCKON_ROB answered with 1. The same short names fill the pressed list of a
// PromptCase.
Lines Control(const std::string& prompt, int32_t result) {
    return social::ControlTest("INPUT_INTERACT_LOCKON_" + prompt, result);
}

// The line of one test of the target, answered `result`.
std::string TargetTest(const std::string& native, const std::string& extraArgs, int32_t result) {
    // The extra arguments bring their own leading comma, so that a test of the ped alone can pass
    // "". For example, ("PedTest331550B2", ", 0", 2) gives "PedTest331550B2(20, 0) -> 2".
    return native + "(" + std::to_string(kTarget) + extraArgs + ") -> " + std::to_string(result);
}
// May the player threaten the target.
std::string ThreatenTestCall(int32_t result) {
    return TargetTest("PedPlayerTestE33F98BD", ", 0, 0", result);
}
// Was the target knocked out.
std::string KnockoutTestCall(int32_t result) {
    return TargetTest("PedTest6D9F5FAA", "", result);
}
// Expected in two places: after a knockout test that gave 0, where it chooses the threatening
// line, and as the last of the conditions for sending a ped off.
std::string FleeingTestCall(int32_t result) {
    return TargetTest("IsPedFleeing", "", result);
}
// The test that lets a rider be robbed and a ped on foot be sent off.
std::string Test331550B2Call(int32_t result) {
    // The two users of this answer differ. For a rider or a ped in a vehicle, 1 and 2 both lead to
    // robbing, while a ped on foot is sent off at 1 but not at 2.
    return TargetTest("PedTest331550B2", ", 0", result);
}
// The three tests a ped to be sent off must fail.
std::string PlayerTestA454D234Call(int32_t result) {
    return TargetTest("PedPlayerTestA454D234", ", 0", result);
}
std::string Test57779B55Call(int32_t result) {
    return TargetTest("PedTest57779B55", "", result);
}
std::string Test77525BBFCall(int32_t result) {
    return TargetTest("PedTest77525BBF", "", result);
}
// Asked before the mount test. An answer of 1 settles that the target rides, so the mount test
// then does not appear among the expected calls.
std::string InVehicleTestCall(int32_t result) {
    return TargetTest("IsPedInAnyVehicle", ", 1", result);
}
std::string OnMountTestCall(int32_t result) {
    return TargetTest("IsPedOnMount", "", result);
}

// The voice and lock-on calls of a frame in which the human target is locked on, up to the prompts.
Lines TargetedCalls(int32_t target) {
    // These calls open every prompt case, and the case's own calls follow them. The free-aim query
    // is absent because the lock-on query answers 1, and the entity and ped handles are the same
    // number. The list holds for a frame without an open speech window; an open one puts another
    // speech query in front.
    return {"IsPedInCombat(1, 0) -> 0",
            "GetLockOnEntity(0, &block) -> 1",
            "IsEntityPed(" + std::to_string(target) + ") -> 1",
            "PedFromEntity(" + std::to_string(target) + ") -> " + std::to_string(target),
            "SetAmbientVoiceName(1, \"arthur\")",
            "IsAmbientSpeechPlaying(1) -> 0",
            "IsPedHuman(" + std::to_string(target) + ") -> 1"};
}

// The table of cases is built before any line is picked, so the calls and trace of the playback
// are not yet known there. The marker keeps their place and so fixes their order among the other
// calls.
const char* const kPlayback = "<playback>";

// Puts the playback's calls or trace where the marker stands.
Lines WithPlayback(const Lines& lines, const Lines& playback) {
    // Lines other than the marker keep their order. An empty playback simply drops the marker, and
    // a list without a marker comes back unchanged, which is what the cases that speak no line
    // rely on.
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

// The target of a prompt: a ped whose tests answer 0 until set otherwise.
class Target {
public:
    // The handle must be kTarget because the expected calls are written with it. Everything not
    // set here or by a setter keeps the default of sim::Ped.
    Target() {
        ped_.handle = kTarget;
        ped_.model = "A_M_M_valfarmer_01";
    }
    // Takes a number, not a bool, because the cases also answer 7 here and 5 in the knockout test
    // to show that a nonzero value other than 1 counts as a yes. Returning the object lets a row
    // chain its settings.
    Target& Threatenable(int32_t answer) {
        ped_.testE33F98BD = answer;
        return *this;
    }
    Target& KnockedOut(int32_t answer) {
        ped_.test6D9F5FAA = answer;
        return *this;
    }
    Target& Test331550B2(int32_t answer) {
        ped_.test331550B2 = answer;
        return *this;
    }
    Target& PlayerTestA454D234(int32_t answer) {
        ped_.testA454D234 = answer;
        return *this;
    }
    Target& Test57779B55(int32_t answer) {
        ped_.test57779B55 = answer;
        return *this;
    }
    Target& Test77525BBF(int32_t answer) {
        ped_.test77525BBF = answer;
        return *this;
    }
    // Also set in some knockout rows, where the fleeing test must not be asked: a plugin that
    // asked it there would show an extra call and could pick another list.
    Target& Fleeing() {
        ped_.fleeing = true;
        return *this;
    }
    Target& InVehicle() {
        ped_.inVehicle = true;
        return *this;
    }
    Target& OnMount() {
        ped_.onMount = true;
        return *this;
    }
    // Gives a reference into this object. Prompt::On copies the ped at once, so a temporary Target
    // in a table row may end with its expression.
    const sim::Ped& Ped() const { return ped_; }

private:
    sim::Ped ped_;
};

// One row of the table: what the world holds and the player presses, then what the frame must
// show. The last two flags are not visible in that frame itself; the test reads them from the
// frame after it.
struct PromptCase {
    std::string name;
    std::vector<std::string> pressed;  // ROB, POS, NEG
    sim::Ped target;
    // Draws taken before the line is picked. {3, 2} makes a draw among three give 2, which the
    // trace then shows as "Returned Random Number: 2".
    std::vector<sim::ForcedDraw> draws;
    const char* list = nullptr;  // played, or nullptr
    Lines calls;                 // after IsPedHuman
    Lines trace;
    bool opensWindow = false;  // the speech window that cuts the game's speech
    bool setsMark = false;     // the antagonize mark that turns the next greeting into an insult
};

// One row of the prompt table, built by what the player does and what the game should see.
class Prompt {
public:
    // A row that sets nothing more expects no line, no trace, no open window and no mark, so each
    // row names only what differs from silence.
    explicit Prompt(const char* name) { case_.name = name; }
    Prompt& Pressing(std::vector<std::string> prompts) {
        case_.pressed = std::move(prompts);
        return *this;
    }
    // Copies the ped out of the target, so the row does not depend on how long the Target lives.
    Prompt& On(const Target& target) {
        case_.target = target.Ped();
        return *this;
    }
    Prompt& Drawing(std::vector<sim::ForcedDraw> draws) {
        case_.draws = std::move(draws);
        return *this;
    }
    // Names the catalogue list the line must come from. A row with a list also needs the playback
    // marker in its calls and trace, or the line's own calls would be unexpected.
    Prompt& Playing(const char* list) {
        case_.list = list;
        return *this;
    }
    // Takes only the calls that follow IsPedHuman; the test puts TargetedCalls in front of them.
    Prompt& Asking(Lines calls) {
        case_.calls = std::move(calls);
        return *this;
    }
    Prompt& Tracing(Lines trace) {
        case_.trace = std::move(trace);
        return *this;
    }
    Prompt& OpensTheSpeechWindow() {
        case_.opensWindow = true;
        return *this;
    }
    Prompt& SetsTheMark() {
        case_.setsMark = true;
        return *this;
    }
    // Implicit on purpose: it lets a chain of setters stand directly as an element of the vector
    // that PromptCases returns. It copies the row, so the temporary Prompt can go.
    operator PromptCase() const { return case_; }

private:
    PromptCase case_;
};

// The rows follow the order of the decisions. ROB is tested first, and with a threatenable target
// it ends in a threat. Otherwise POS is tested, and a press there ends the step whether or not a
// line is played. Without one, ROB is tested a second time and leads to robbing or calling out,
// and NEG comes last. That is why Control("ROB", ...) appears twice in the rows that get past POS.
std::vector<PromptCase> PromptCases() {
    const std::string playback = kPlayback;
    // In the threatening rows the draw among three is made each time, but it matters only after a
    // knockout: 1 plays postKnockoutLines, while 0 and 2 play threatenLines, and the fleeing test
    // is skipped. Without a knockout the fleeing test decides between playerFleeingLines and
    // threatenLines. The sending-off rows fail one condition at a time, and the calls stop at the
    // one that failed, which fixes the order of the tests.
    return {
        Prompt("rob press on a threatenable target: threaten")
            .Pressing({"ROB"})
            .On(Target().Threatenable(1))
            .Drawing({{3, 2}})
            .Playing("threatenLines")
            .Asking(
                Join({Control("ROB", 1),
                      {ThreatenTestCall(1), KnockoutTestCall(0), FleeingTestCall(0), playback}}))
            .Tracing({"Returned Random Number: 2", playback, "threaten"})
            .OpensTheSpeechWindow(),
        Prompt("rob and positive press on a threatenable target: threaten only")
            .Pressing({"ROB", "POS"})
            .On(Target().Threatenable(1))
            .Drawing({{3, 0}})
            .Playing("threatenLines")
            .Asking(
                Join({Control("ROB", 1),
                      {ThreatenTestCall(1), KnockoutTestCall(0), FleeingTestCall(0), playback}}))
            .Tracing({"Returned Random Number: 0", playback, "threaten"})
            .OpensTheSpeechWindow(),
        Prompt("threaten on a fleeing target")
            .Pressing({"ROB"})
            .On(Target().Threatenable(1).Fleeing())
            .Drawing({{3, 1}})
            .Playing("playerFleeingLines")
            .Asking(
                Join({Control("ROB", 1),
                      {ThreatenTestCall(1), KnockoutTestCall(0), FleeingTestCall(1), playback}}))
            .Tracing({"Returned Random Number: 1", playback, "threaten"})
            .OpensTheSpeechWindow(),
        Prompt("threaten after a knockout, draw 0")
            .Pressing({"ROB"})
            .On(Target().Threatenable(1).KnockedOut(1).Fleeing())
            .Drawing({{3, 0}})
            .Playing("threatenLines")
            .Asking(Join({Control("ROB", 1), {ThreatenTestCall(1), KnockoutTestCall(1), playback}}))
            .Tracing({"Returned Random Number: 0", playback, "threaten"})
            .OpensTheSpeechWindow(),
        Prompt("threaten after a knockout, draw 1")
            .Pressing({"ROB"})
            .On(Target().Threatenable(1).KnockedOut(1).Fleeing())
            .Drawing({{3, 1}})
            .Playing("postKnockoutLines")
            .Asking(Join({Control("ROB", 1), {ThreatenTestCall(1), KnockoutTestCall(1), playback}}))
            .Tracing({"Returned Random Number: 1", playback, "threaten"})
            .OpensTheSpeechWindow(),
        Prompt("threaten after a knockout, draw 2")
            .Pressing({"ROB"})
            .On(Target().Threatenable(1).KnockedOut(1))
            .Drawing({{3, 2}})
            .Playing("threatenLines")
            .Asking(Join({Control("ROB", 1), {ThreatenTestCall(1), KnockoutTestCall(1), playback}}))
            .Tracing({"Returned Random Number: 2", playback, "threaten"})
            .OpensTheSpeechWindow(),
        Prompt("threaten after a knockout, any nonzero test")
            .Pressing({"ROB"})
            .On(Target().Threatenable(7).KnockedOut(5))
            .Drawing({{3, 1}})
            .Playing("postKnockoutLines")
            .Asking(Join({Control("ROB", 1), {ThreatenTestCall(7), KnockoutTestCall(5), playback}}))
            .Tracing({"Returned Random Number: 1", playback, "threaten"})
            .OpensTheSpeechWindow(),
        Prompt("rob press on a target on foot: rob, without the third test")
            .Pressing({"ROB"})
            .On(Target().Test331550B2(1))
            .Playing("lootBodyLines")
            .Asking(Join({Control("ROB", 1),
                          {ThreatenTestCall(0)},
                          Control("POS", 0),
                          Control("ROB", 1),
                          {InVehicleTestCall(0), OnMountTestCall(0), playback}}))
            .Tracing({"rob", playback})
            .OpensTheSpeechWindow(),
        Prompt("rob press on a target in a vehicle: call out")
            .Pressing({"ROB"})
            .On(Target().InVehicle())
            .Playing("slowDownLines")
            .Asking(Join({Control("ROB", 1),
                          {ThreatenTestCall(0)},
                          Control("POS", 0),
                          Control("ROB", 1),
                          {InVehicleTestCall(1), Test331550B2Call(0), playback}}))
            .Tracing({"callout", playback})
            .OpensTheSpeechWindow(),
        Prompt("rob press on a target in a vehicle that passes the third test: rob")
            .Pressing({"ROB"})
            .On(Target().InVehicle().Test331550B2(1))
            .Playing("lootBodyLines")
            .Asking(Join({Control("ROB", 1),
                          {ThreatenTestCall(0)},
                          Control("POS", 0),
                          Control("ROB", 1),
                          {InVehicleTestCall(1), Test331550B2Call(1), playback}}))
            .Tracing({"rob", playback})
            .OpensTheSpeechWindow(),
        Prompt("rob press on a rider: call out")
            .Pressing({"ROB"})
            .On(Target().OnMount())
            .Playing("slowDownLines")
            .Asking(
                Join({Control("ROB", 1),
                      {ThreatenTestCall(0)},
                      Control("POS", 0),
                      Control("ROB", 1),
                      {InVehicleTestCall(0), OnMountTestCall(1), Test331550B2Call(0), playback}}))
            .Tracing({"callout", playback})
            .OpensTheSpeechWindow(),
        Prompt("rob press on a rider that gives 2 in the third test: rob")
            .Pressing({"ROB"})
            .On(Target().OnMount().Test331550B2(2))
            .Playing("lootBodyLines")
            .Asking(
                Join({Control("ROB", 1),
                      {ThreatenTestCall(0)},
                      Control("POS", 0),
                      Control("ROB", 1),
                      {InVehicleTestCall(0), OnMountTestCall(1), Test331550B2Call(2), playback}}))
            .Tracing({"rob", playback})
            .OpensTheSpeechWindow(),
        Prompt("rob and positive press on an unthreatenable target: the positive prompt only")
            .Pressing({"ROB", "POS"})
            .On(Target().Test331550B2(1))
            .Playing("defuseLines")
            .Asking(
                Join({Control("ROB", 1),
                      {ThreatenTestCall(0)},
                      Control("POS", 1),
                      {ThreatenTestCall(0), Test331550B2Call(1), PlayerTestA454D234Call(0),
                       Test57779B55Call(0), Test77525BBFCall(0), FleeingTestCall(0), playback}}))
            .Tracing({playback, "dismiss2"})
            .OpensTheSpeechWindow(),
        Prompt("positive press on a threatenable target: dismiss")
            .Pressing({"POS"})
            .On(Target().Threatenable(1))
            .Playing("defuseLines")
            .Asking(Join({Control("ROB", 0), Control("POS", 1), {ThreatenTestCall(1), playback}}))
            .Tracing({playback, "dismiss"})
            .OpensTheSpeechWindow(),
        Prompt("positive press with all five conditions: dismiss2")
            .Pressing({"POS"})
            .On(Target().Test331550B2(1))
            .Playing("defuseLines")
            .Asking(
                Join({Control("ROB", 0),
                      Control("POS", 1),
                      {ThreatenTestCall(0), Test331550B2Call(1), PlayerTestA454D234Call(0),
                       Test57779B55Call(0), Test77525BBFCall(0), FleeingTestCall(0), playback}}))
            .Tracing({playback, "dismiss2"})
            .OpensTheSpeechWindow(),
        Prompt("positive press, the third test gives 0")
            .Pressing({"POS"})
            .On(Target().Test331550B2(0))
            .Asking(Join(
                {Control("ROB", 0), Control("POS", 1), {ThreatenTestCall(0), Test331550B2Call(0)}}))
            .OpensTheSpeechWindow(),
        Prompt("positive press, the third test gives 2 (it must give 1)")
            .Pressing({"POS"})
            .On(Target().Test331550B2(2))
            .Asking(Join(
                {Control("ROB", 0), Control("POS", 1), {ThreatenTestCall(0), Test331550B2Call(2)}}))
            .OpensTheSpeechWindow(),
        Prompt("positive press, the player test fails")
            .Pressing({"POS"})
            .On(Target().Test331550B2(1).PlayerTestA454D234(1))
            .Asking(Join({Control("ROB", 0),
                          Control("POS", 1),
                          {ThreatenTestCall(0), Test331550B2Call(1), PlayerTestA454D234Call(1)}}))
            .OpensTheSpeechWindow(),
        Prompt("positive press, the 57779B55 test fails")
            .Pressing({"POS"})
            .On(Target().Test331550B2(1).Test57779B55(1))
            .Asking(Join({Control("ROB", 0),
                          Control("POS", 1),
                          {ThreatenTestCall(0), Test331550B2Call(1), PlayerTestA454D234Call(0),
                           Test57779B55Call(1)}}))
            .OpensTheSpeechWindow(),
        Prompt("positive press, the 77525BBF test fails")
            .Pressing({"POS"})
            .On(Target().Test331550B2(1).Test77525BBF(1))
            .Asking(Join({Control("ROB", 0),
                          Control("POS", 1),
                          {ThreatenTestCall(0), Test331550B2Call(1), PlayerTestA454D234Call(0),
                           Test57779B55Call(0), Test77525BBFCall(1)}}))
            .OpensTheSpeechWindow(),
        Prompt("positive press on a fleeing target")
            .Pressing({"POS"})
            .On(Target().Test331550B2(1).Fleeing())
            .Asking(Join({Control("ROB", 0),
                          Control("POS", 1),
                          {ThreatenTestCall(0), Test331550B2Call(1), PlayerTestA454D234Call(0),
                           Test57779B55Call(0), Test77525BBFCall(0), FleeingTestCall(1)}}))
            .OpensTheSpeechWindow(),
        Prompt("positive and negative press: the negative prompt is not looked at")
            .Pressing({"POS", "NEG"})
            .On(Target())
            .Asking(Join(
                {Control("ROB", 0), Control("POS", 1), {ThreatenTestCall(0), Test331550B2Call(0)}}))
            .OpensTheSpeechWindow(),
        Prompt("negative press: the mark only")
            .Pressing({"NEG"})
            .On(Target().Threatenable(1))
            .Asking(
                Join({Control("ROB", 0), Control("POS", 0), Control("ROB", 0), Control("NEG", 1)}))
            .Tracing({"antagonize "})
            .SetsTheMark(),
        Prompt("no press")
            .Pressing({})
            .On(Target().Threatenable(1))
            .Asking(
                Join({Control("ROB", 0), Control("POS", 0), Control("ROB", 0), Control("NEG", 0)})),
    };
}

// Each case in a game of its own. The frame after the prompt shows what it left behind: ambient
// speech is playing (the speech window, when open, stops it) and a ped greets the player (answered
// as an insult while the mark is set).
TEST(LockOnPromptTest, EachPromptIsAnsweredByTheFirstTestsThatHold) {
    // A shared game would carry the speech window, the mark and the last target from one row into
    // the next, and the frame numbers 2 and 3 used below would no longer fit.
    for (const PromptCase& c : PromptCases()) {
        SCOPED_TRACE(c.name);
        sim::Simulator game;
        // The script's start-up happens in this first frame, before a target or a press exists, so
        // frame 2 holds the prompt alone.
        game.RunFrame();
        // A reference, not a copy: the changes below must reach the world that answers the plugin.
        sim::WorldState& state = game.world.state;
        state.peds[kTarget] = c.target;
        state.lockOn.entity = kTarget;
        for (const std::string& prompt : c.pressed) {
            state.controlsPressed.insert("INPUT_INTERACT_LOCKON_" + prompt);
        }
        // The row's own draws go in before those of the line, because the plugin draws for the
        // branch first and picks the line afterwards, as the trace of a threat shows.
        game.world.ForceDraws(c.draws);
        LinePick pick;
        if (c.list != nullptr) {
            // Picked here, not in the table, and its draws are forced before the frame runs, so
            // that the calls and trace expected below belong to the line the plugin will really
            // choose.
            pick = social::DistinctLine(c.list);
            game.world.ForceDraws(pick.Draws());
        }
        game.RunFrame();
        // A row without a list leaves pick untouched, so it must not be asked for calls or trace;
        // empty lists stand in for them.
        const Lines playbackCalls = c.list != nullptr ? pick.Calls(kTarget) : Lines{};
        const Lines playbackTrace = c.list != nullptr ? pick.Trace() : Lines{};
        // Compares the whole voice and lock-on part, so a test asked too often, too early or not
        // at all fails the row even when the right line is spoken.
        EXPECT_EQ(social::SplitFrame(game.world.CallsOfFrame(2)).voiceAndLockOn,
                  Join({TargetedCalls(kTarget), WithPlayback(c.calls, playbackCalls)}));
        EXPECT_EQ(game.world.TraceOfFrame(2), WithPlayback(c.trace, playbackTrace));
        // Counts lines since the game began. The first frame had no target or ped to speak to, so
        // the count is the prompt's alone: one line or none.
        EXPECT_EQ(game.world.Spoken().size(), c.list != nullptr ? 1U : 0U);

        // Without a target no prompt is looked at in the next frame, so what that frame shows
        // comes from the state the prompt left behind.
        state.lockOn.entity = 0;
        state.ambientSpeechPlaying = true;
        state.peds[101] = sim::Ped{101, "greeter", "A_M_M_valfarmer_01"};
        state.nearby = {101};
        state.events[101] = {PlayerGreetedPed};
        game.RunFrame();
        const Lines probe = game.world.TraceOfFrame(3);
        // Stops the test here if nothing was traced, since front() on an empty list is undefined.
        ASSERT_FALSE(probe.empty());
        EXPECT_EQ(probe.front(), c.setsMark ? "insulted by player" : "player greeted ped");
        // The text is matched letter for letter as the plugin traces it, and the 0 is the time
        // since the prompt of the frame before. The line may stand anywhere in the trace, since
        // the greeting comes first.
        const bool windowStopped = std::find(probe.begin(), probe.end(),
                                             "stopped, time since last itneract: 0") != probe.end();
        EXPECT_EQ(windowStopped, c.opensWindow);
        // Checks the effect as well as the trace: speech set to playing above goes quiet only if
        // the window was open. After the NEG press or no press it must still play.
        EXPECT_EQ(state.ambientSpeechPlaying, !c.opensWindow);
        social::ExpectForcedDrawsUsed(game.world);
    }
}

// The target must be a ped and a human by an answer of exactly 1; the world answers only 0 or 1, so
// a second world answers and the answer is changed on the way.
TEST(LockOnExactAnswerTest, OnlyAnAnswerOfOneMakesTheTargetAPedOrAHuman) {
    // NoPrompt covers both ways to stop: before the entity is taken as a ped, and after that but
    // before the prompts. The calls and targetAfter tell the two apart.
    enum class Outcome { Threatens, NoPrompt };
    struct Case {
        uint64_t entityPed;
        uint64_t human;
        Lines calls;  // after the combat test
        // The listener expected for the next line. A refused IsEntityPed leaves 0, as nothing was
        // targeted before; a refused IsPedHuman still leaves 20, because the target is stored
        // before that test.
        int32_t targetAfter;
        Outcome outcome;
    };
    // The first row is the control: with both answers 1 the same set-up does threaten, so the
    // silence of the other two comes from the answer of 2 and not from the world they share.
    const std::vector<Case> cases = {
        {1,
         1,
         {"GetLockOnEntity(0, &block) -> 1", "IsEntityPed(20) -> 1", "PedFromEntity(20) -> 20",
          "SetAmbientVoiceName(1, \"arthur\")", "IsAmbientSpeechPlaying(1) -> 0",
          "IsPedHuman(20) -> 1"},
         kTarget,
         Outcome::Threatens},
        {2, 1, {"GetLockOnEntity(0, &block) -> 1", "IsEntityPed(20) -> 2"}, 0, Outcome::NoPrompt},
        {1,
         2,
         {"GetLockOnEntity(0, &block) -> 1", "IsEntityPed(20) -> 1", "PedFromEntity(20) -> 20",
          "SetAmbientVoiceName(1, \"arthur\")", "IsAmbientSpeechPlaying(1) -> 0",
          "IsPedHuman(20) -> 2"},
         kTarget,
         Outcome::NoPrompt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("IsEntityPed " + std::to_string(static_cast<int64_t>(c.entityPed)) +
                     ", IsPedHuman " + std::to_string(static_cast<int64_t>(c.human)));
        sim::Simulator game;
        game.RunFrame();
        // Answers the natives for one frame. The game's own world goes on keeping the log, so the
        // calls and the trace are still read from game.world.
        sim::World inner;
        inner.state.peds[kTarget] = sim::Ped{kTarget, "target", "A_M_M_valfarmer_01"};
        // Makes a ROB press end in a threat, so that the word "threaten" in the trace shows that
        // both exact tests were passed.
        inner.state.peds[kTarget].testE33F98BD = 1;
        inner.state.lockOn.entity = kTarget;
        inner.state.controlsPressed = {"INPUT_INTERACT_LOCKON_ROB"};
        // Held by pointer so that it can be dropped in the middle of the test. The lambda keeps a
        // reference to the row, which outlives it within this pass of the loop.
        auto answers = std::make_unique<testing_game::NativesAnswered>(
            game.Core(),
            social::Delegate(inner, [&c](const sim::NativeCall& call, uint64_t& result) {
                // Only these two answers are replaced; for other natives the result stays as the
                // inner world gave it.
                if (call.hash == native_hash::IsEntityPed) {
                    result = c.entityPed;
                } else if (call.hash == native_hash::IsPedHuman) {
                    result = c.human;
                }
            }));
        game.RunFrame();
        // The next frame must be answered by game.world again, because the nearby ped and its
        // event are set there and not in the inner world.
        answers.reset();
        const Lines calls = social::SplitFrame(game.world.CallsOfFrame(2)).voiceAndLockOn;
        // Protects the range taken below: the 1 is the combat test, and the row's calls follow it.
        // With fewer calls the iterators would run past the end.
        ASSERT_GE(calls.size(), 1 + c.calls.size());
        EXPECT_EQ(calls.front(), "IsPedInCombat(1, 0) -> 0");
        EXPECT_EQ(Lines(calls.begin() + 1, calls.begin() + 1 + static_cast<long>(c.calls.size())),
                  c.calls);
        // An exact count shows that not even the first control was tested. The threatening row is
        // left out, since its prompt calls follow the ones listed.
        if (c.outcome == Outcome::NoPrompt) {
            EXPECT_EQ(calls.size(), 1 + c.calls.size());
        }
        const Lines trace = game.world.TraceOfFrame(2);
        // The emptiness test comes first because back() needs at least one line. A threat traces
        // its name last, after the draw and the line.
        EXPECT_EQ(!trace.empty() && trace.back() == "threaten", c.outcome == Outcome::Threatens);
        // The listener of the next line: a defuse of a ped nearby is answered in the social pass,
        // before the frame's own lock-on step.
        game.world.state.peds[101] = sim::Ped{101, "", "A_M_M_valfarmer_01"};
        game.world.state.nearby = {101};
        game.world.state.events[101] = {DefusedByPlayer};
        game.RunFrame();
        ASSERT_FALSE(game.world.Spoken().empty());
        // Takes the newest line, since the threatening row has already spoken one in the frame
        // before.
        EXPECT_EQ(game.world.Spoken().back().listener, c.targetAfter);
    }
}

// Tests that need several frames of one game. They see which ped the plugin holds as its target
// through the listener of a line spoken in a later frame.
class LockOnTest : public social::SocialGame {
protected:
    void SetUp() override {
        SocialGame::SetUp();
        AddPed(kTarget);
        AddPed(101);
        // Only 101 is put nearby; ped 20 exists in the world but is reached through the aim.
        Near({101});
    }

    // A line spoken in the next frame by a defuse of ped 101, and its listener: the target as
    // the last frame left it, since the social pass speaks before the frame's lock-on step.
    int32_t ListenerOfNextLine() {
        // Each call runs a frame of its own, including that frame's lock-on step. If the aim has
        // changed since the last frame, this call still gives the old target and the next one
        // gives the new.
        Report(101, {DefusedByPlayer});
        const size_t before = game.world.Spoken().size();
        Frame();
        // Exactly one new line is required; with none, back() would give an older line or have
        // nothing to give. ADD_FAILURE is used because the ASSERT macros cannot be used in a
        // function that returns a value. No test here uses -1 as a handle, so the caller's
        // comparison fails too.
        if (game.world.Spoken().size() != before + 1) {
            ADD_FAILURE() << "no line was spoken";
            return -1;
        }
        return game.world.Spoken().back().listener;
    }
};

TEST_F(LockOnTest, WithoutATargetNoPromptIsLookedAtAndTheLastTargetStays) {
    EXPECT_EQ(ListenerOfNextLine(), 0);  // nobody targeted yet
    // The frame is needed before the target is asked for: the listener comes from the previous
    // lock-on step.
    State().lockOn.entity = kTarget;
    Frame();
    EXPECT_EQ(ListenerOfNextLine(), kTarget);

    // Both prompts are pressed with nobody in the aim, so a plugin that tested them against the
    // remembered target would show it in the calls or the trace.
    State().lockOn.entity = 0;
    Press("INPUT_INTERACT_LOCKON_ROB");
    Press("INPUT_INTERACT_LOCKON_NEG");
    const int frame = Frame();
    EXPECT_EQ(Calls(frame).voiceAndLockOn, expected::UntargetedVoiceStepCalls());
    EXPECT_TRUE(Trace(frame).empty());
    // The voice and the target part ways here: without a target the voice changes from "arthur" to
    // "sadie_adler", while the next two lines are still spoken to ped 20.
    EXPECT_EQ(State().playerVoice, "sadie_adler");
    EXPECT_EQ(ListenerOfNextLine(), kTarget);
    // Asked twice to show that the target is kept over further frames without an aim and is not
    // used up by one line.
    EXPECT_EQ(ListenerOfNextLine(), kTarget);
}

TEST_F(LockOnTest, ATargetThatIsNoPedKeepsTheTargetAndTheVoice) {
    State().lockOn.entity = kTarget;
    Frame();
    // A precondition: the voice must already be "arthur", or finding it unchanged below would
    // prove nothing.
    ASSERT_EQ(State().playerVoice, "arthur");

    // An entity that is not a ped. The step stops at IsEntityPed, so neither the target nor the
    // voice is written. This differs from having no target at all, which does change the voice.
    State().objects.insert(500);
    State().lockOn.entity = 500;
    Press("INPUT_INTERACT_LOCKON_ROB");
    const int frame = Frame();
    EXPECT_EQ(Calls(frame).voiceAndLockOn,
              (Lines{"IsPedInCombat(1, 0) -> 0", "GetLockOnEntity(0, &block) -> 1",
                     "IsEntityPed(500) -> 0"}));
    EXPECT_TRUE(Trace(frame).empty());
    EXPECT_EQ(State().playerVoice, "arthur");
    EXPECT_EQ(ListenerOfNextLine(), kTarget);
}

TEST_F(LockOnTest, ANonHumanTargetBecomesTheListenerButGetsNoPrompt) {
    // AddPed returns the stored ped, so the flag is changed in the world itself.
    AddPed(21).human = false;
    State().lockOn.entity = 21;
    Press("INPUT_INTERACT_LOCKON_ROB");
    Press("INPUT_INTERACT_LOCKON_POS");
    const int frame = Frame();
    // The target and the voice are set before IsPedHuman is asked, so an answer of 0 stops only
    // the prompts: neither ROB nor POS is tested despite the presses.
    EXPECT_EQ(Calls(frame).voiceAndLockOn,
              (Lines{"IsPedInCombat(1, 0) -> 0", "GetLockOnEntity(0, &block) -> 1",
                     "IsEntityPed(21) -> 1", "PedFromEntity(21) -> 21",
                     "SetAmbientVoiceName(1, \"arthur\")", "IsAmbientSpeechPlaying(1) -> 0",
                     "IsPedHuman(21) -> 0"}));
    EXPECT_TRUE(Trace(frame).empty());
    EXPECT_EQ(ListenerOfNextLine(), 21);
    EXPECT_EQ(State().playerVoice, "arthur");
    // With the aim gone, ped 21 stays the listener, just as a human target would.
    State().lockOn.entity = 0;
    EXPECT_EQ(ListenerOfNextLine(), 21);
}

// The lock-on target wins; the free-aim target is asked for only without one.
TEST_F(LockOnTest, TheFreeAimTargetIsAskedForOnlyWithoutALockOnTarget) {
    AddPed(22);
    struct Case {
        // A 0 in either field means that nothing is aimed at in that way, and the matching query
        // then answers 0.
        int32_t lockOn;
        int32_t freeAim;
        Lines calls;
        int32_t targetAfter;
    };
    // The rows share one game and expect the targets 20, 22 and 20 in turn, so a frame that failed
    // to take its target would show the one of the row before.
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
        SCOPED_TRACE("lock-on " + std::to_string(c.lockOn) + ", free aim " +
                     std::to_string(c.freeAim));
        State().lockOn.entity = c.lockOn;
        State().freeAim.entity = c.freeAim;
        const Lines calls = Calls(Frame()).voiceAndLockOn;
        ASSERT_GE(calls.size(), 1 + c.calls.size());
        // Skips the combat test at the front and compares only as many calls as the row lists,
        // since voice and prompt calls follow them.
        EXPECT_EQ(Lines(calls.begin() + 1, calls.begin() + 1 + static_cast<long>(c.calls.size())),
                  c.calls);
        EXPECT_EQ(ListenerOfNextLine(), c.targetAfter);
    }
}

// The game writes a whole 8-byte slot; the handle is its low half, negative handles included.
TEST_F(LockOnTest, TheTargetSlotTakesTheGamesEightByteWrite) {
    // The low half of -77 is 0xFFFFFFB3 and must be read back as -77, not as 4294967219. The
    // second handle, 2147483632, lies close to the top of the positive range.
    AddPed(-77);
    AddPed(0x7FFFFFF0);
    enum class Aim { LockOn, FreeAim };
    struct Case {
        Aim aim;
        int32_t entity;
    };
    for (const Case& c : {Case{Aim::LockOn, -77}, Case{Aim::FreeAim, -77},
                          Case{Aim::LockOn, 0x7FFFFFF0}, Case{Aim::FreeAim, 0x7FFFFFF0}}) {
        const bool lockedOn = c.aim == Aim::LockOn;
        SCOPED_TRACE(std::to_string(c.entity) + (lockedOn ? " locked on" : " free aim"));
        // Exactly one of the two aims holds the entity. The lock-on must be empty in the free-aim
        // rows, or the free-aim query would not be asked at all.
        State().lockOn.entity = lockedOn ? c.entity : 0;
        State().freeAim.entity = lockedOn ? 0 : c.entity;
        const Lines calls = Calls(Frame()).voiceAndLockOn;
        // The listener alone could not tell the two rows of one handle apart, because the second
        // would find it already stored. This call shows that the handle was read in this very
        // frame.
        EXPECT_NE(std::find(calls.begin(), calls.end(),
                            "PedFromEntity(" + std::to_string(c.entity) + ") -> " +
                                std::to_string(c.entity)),
                  calls.end());
        EXPECT_EQ(ListenerOfNextLine(), c.entity);
    }
}

// A target reported with the slot left alone: the frame's slot starts empty, so last frame's
// target is not taken up again.
TEST_F(LockOnTest, ATargetReportedWithoutItsSlotIsNoPed) {
    // Stores ped 20 as the target first, so that there is an old value which a reused slot could
    // bring back.
    State().lockOn.entity = kTarget;
    Frame();
    State().lockOn.writesSlot = false;
    Press("INPUT_INTERACT_LOCKON_POS");
    const int frame = Frame();
    // The slot reads 0 and the step stops at IsEntityPed, so the POS press is never tested.
    EXPECT_EQ(Calls(frame).voiceAndLockOn,
              (Lines{"IsPedInCombat(1, 0) -> 0", "GetLockOnEntity(0, &block) -> 1",
                     "IsEntityPed(0) -> 0"}));
    // The stored target is separate from the frame's slot: an empty slot does not clear it, and
    // the line still goes to ped 20.
    EXPECT_EQ(ListenerOfNextLine(), kTarget);
    EXPECT_EQ(State().playerVoice, "arthur");
}

// No prompt has a cool-down, and every test hashes its control name again.
TEST_F(LockOnTest, APromptIsAnsweredInEveryFrameThatReportsAPress) {
    State().peds[kTarget].testE33F98BD = 1;
    State().lockOn.entity = kTarget;
    // Three frames in a row, each with its own press, so a cool-down of even one frame would leave
    // the second without an answer.
    for (int press = 0; press < 3; ++press) {
        Press("INPUT_INTERACT_LOCKON_POS");
        // The line is settled before the frame runs, since its draws must be waiting when the
        // plugin makes them.
        const LinePick pick = Expect("defuseLines");
        const int frame = Frame();
        EXPECT_EQ(Trace(frame), Join({pick.Trace(), {"dismiss"}}));
        // From the second press on, the window of the press before is open.
        const Lines window = press > 0 ? Lines{"IsAmbientSpeechPlaying(1) -> 0"} : Lines{};
        // The open window only asks whether speech is playing, ahead of the combat test. The
        // answer is 0, so nothing is stopped and the trace above has no line about it. The
        // controls are tested anew in each of the three frames.
        EXPECT_EQ(Calls(frame).voiceAndLockOn, Join({window,
                                                     TargetedCalls(kTarget),
                                                     Control("ROB", 0),
                                                     Control("POS", 1),
                                                     {ThreatenTestCall(1)},
                                                     pick.Calls(kTarget)}));
    }
    // Held down but not pressed again: nothing.
    State().controlsHeld.insert("INPUT_INTERACT_LOCKON_POS");
    // The control is now in the held set and no longer pressed. The target is still locked on and
    // threatenable, so a plugin that went by the held state would speak again here.
    const int held = Frame();
    EXPECT_TRUE(Trace(held).empty());
}

}  // namespace
