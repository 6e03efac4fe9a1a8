// Scenario files through the library: a scenario drives the simulated game frame by frame, its
// expectations pass or name the first difference, and a broken file is refused by line and field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/native_list.h"
#include "plugin/recorded_session.h"
#include "sim/host/simulator.h"
#include "sim/run/scenario_run.h"
#include "sim/scenario/scenario.h"
#include "tests/host_call.h"

namespace {

// Dutch in camp at 20:15: a greeting whose draws are forced (coin toss 0, GREET_DUTCH, its second
// variation), then one frame of nothing.
std::string DutchScenario(const std::string& expectations) {
    return R"({
  "peds": {"101": {"name": "Dutch", "model": "CS_dutch"}},
  "frames": [
    {"frame": 1, "state": {"clock": "20:15", "nearby": ["Dutch"]}},
    {"frame": 3, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]},
      "draws": [{"bound": 2, "value": 0}, {"bound": 2, "value": 0}, {"bound": 3, "value": 1}]}}
  ],
  "expect": [)" +
           expectations + R"(],
  "lastFrame": 5
})";
}

// Parses the text, plays the whole run on a simulator of its own and hands back what the run
// recorded: an empty optional when the expectations hold, otherwise the failure with its frame and
// message. A text that does not parse leaves here as a ScenarioError instead. The file name is
// fixed, so failure messages from any caller begin with dutch.json.
std::optional<sim::ExpectationFailure> Play(const std::string& text) {
    sim::ScenarioRun run = sim::StartRun(sim::ParseScenario(text, "dutch.json"), 1);
    sim::Simulator game;
    sim::PlayRun(run, game.Core());
    return run.expectationFailure;
}

// A scenario that gives the plugin's state from before plays only on a host that can hand it
// over; one that cannot refuses it rather than start the plugin afresh.
TEST(ScenarioTest, AStartStateIsRefusedByAHostThatCannotPutIt) {
    // The startState names its target by handle, 101, which the peds block declares. The same text
    // is played twice below, and the only difference between the two runs is whether putStartState
    // is set.
    const std::string text = R"({"peds": {"101": {"name": "Dutch"}},
 "startState": {"values": {"targetPed": 101}}, "lastFrame": 2})";
    {
        // This run keeps putStartState as StartRun left it, which is the host that cannot hand the
        // state over. The block keeps its run and simulator apart from the second attempt, so
        // nothing of the refused run carries over.
        sim::ScenarioRun run = sim::StartRun(sim::ParseScenario(text, "state.json"), 1);
        sim::Simulator game;
        try {
            // The scenario has already parsed by now, so the refusal belongs to playing and not to
            // reading. That is why the message carries the file name but no line or field.
            sim::PlayRun(run, game.Core());
            ADD_FAILURE() << "played without its startState";
        } catch (const sim::ScenarioError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "state.json: the scenario gives the plugin's startState, which this host "
                      "cannot hand the plugin");
        }
    }
    sim::ScenarioRun run = sim::StartRun(sim::ParseScenario(text, "state.json"), 1);
    // Setting this hook is what makes the host able to hand the state over. It has to be set
    // before PlayRun, which is where the first attempt was refused.
    run.putStartState = StartRecordedSession;
    sim::Simulator game;
    EXPECT_NO_THROW(sim::PlayRun(run, game.Core()));
    // Not throwing would also be true of a run that stopped early. A record for frame 2, the
    // lastFrame of the text, shows that the run got to its end.
    EXPECT_NE(run.record.Frame(2), nullptr);
}

TEST(ScenarioTest, AppliesStickyStateAndOneFrameInputs) {
    // Frame 1 sets state, which stays until changed, and inputs, which last one frame. Frames 2 to
    // 4 give no state at all, so whatever is still set there was carried over. The ped is
    // addressed both by name and by the handle "101", and both must lead to the same ped.
    const sim::Scenario scenario = sim::ParseScenario(R"({
  "peds": {"101": {"name": "Dutch", "model": "CS_dutch", "test331550B2": true}},
  "frames": [
    {"frame": 1, "state": {"clock": "07:05", "riding": true, "mountSpeed": 12.5,
      "held": ["INPUT_HORSE_STOP"], "nearby": [0, "Dutch"], "lockOn": {"entity": "Dutch", "writesSlot": false}},
     "inputs": {"pressed": ["INPUT_HORSE_SPRINT"], "events": {"101": ["Bump", "GroupGreet"]}}},
    {"frame": 2, "inputs": {"released": ["INPUT_HORSE_STOP"]}},
    {"frame": 3, "inputs": {"releasedAndHeld": ["INPUT_HORSE_STOP"]}},
    {"frame": 4}
  ]
})",
                                                      "state.json");
    sim::World world;
    // The peds block is put into the world here, before any frame is applied, so the models and
    // flags can be checked without beginning a frame.
    sim::ApplyScenarioStart(scenario, world);
    EXPECT_EQ(world.state.peds.at(101).model, "CS_dutch");
    // The file says true and the world holds a number, so a boolean in the file must arrive as 1.
    EXPECT_EQ(world.state.peds.at(101).test331550B2, 1);

    // Each frame follows the same order: apply the scenario's entry, begin the frame, look at the
    // world, end the frame. The entry goes in first so that its state and inputs are in place
    // while the frame runs.
    sim::ApplyScenarioFrame(scenario, world);
    world.BeginFrame();
    EXPECT_EQ(world.state.hour, 7);
    EXPECT_EQ(world.state.minute, 5);
    EXPECT_TRUE(world.state.playerOnMount);
    EXPECT_FLOAT_EQ(world.state.mountSpeed, 12.5F);
    // The 0 keeps its place in the list rather than being dropped, and the name Dutch is resolved
    // to its handle, so [0, "Dutch"] becomes {0, 101} in the order written.
    EXPECT_EQ(world.state.nearby, (std::vector<int32_t>{0, 101}));
    EXPECT_EQ(world.state.lockOn.entity, 101);
    // The lockOn object carries two facts, the entity and whether the game writes the target slot.
    // The plain form, "lockOn": "Dutch", gives the entity alone.
    EXPECT_FALSE(world.state.lockOn.writesSlot);
    EXPECT_EQ(world.state.controlsPressed.count("INPUT_HORSE_SPRINT"), 1U);
    // The events are filed under the ped's handle, and their two names arrive as the numbers 10
    // and 52. They are a set, so the order in which the file names them does not matter.
    EXPECT_EQ(world.state.events.at(101), (std::set<int32_t>{10, 52}));
    world.EndFrame();

    // Frame 2: the sticky state stays, the press and the events are gone, the release lets go.
    sim::ApplyScenarioFrame(scenario, world);
    // Nothing in frame 2 repeats the clock or the riding, so the values checked next can only come
    // from frame 1.
    world.BeginFrame();
    EXPECT_EQ(world.state.hour, 7);
    EXPECT_TRUE(world.state.playerOnMount);
    EXPECT_TRUE(world.state.controlsPressed.empty());
    EXPECT_TRUE(world.state.events.empty());
    EXPECT_EQ(world.state.controlsReleased.count("INPUT_HORSE_STOP"), 1U);
    // INPUT_HORSE_STOP was put into the held controls by frame 1's state, which would otherwise
    // stay. The one-frame "released" input must also take it out of that set, or the control would
    // be reported released and held at once.
    EXPECT_TRUE(world.state.controlsHeld.empty());
    world.EndFrame();

    // Frame 3: let go and taken again within the frame, reported released and held; and held on
    // in frame 4.
    for (const bool released : {true, false}) {
        // The first pass is frame 3 and the second is frame 4, whose entry is empty. The release
        // is reported in frame 3 only, while the hold taken up again there lasts into frame 4 with
        // no further word from the file.
        sim::ApplyScenarioFrame(scenario, world);
        world.BeginFrame();
        EXPECT_EQ(world.state.controlsReleased.count("INPUT_HORSE_STOP"), released ? 1U : 0U);
        EXPECT_EQ(world.state.controlsHeld, (std::set<std::string>{"INPUT_HORSE_STOP"}));
        world.EndFrame();
    }
}

// The plugin's stop ends the player's speech at once, or where the frame says, at the frame's end
// or when the state ends it; a frame without the word leaves the stop as it always was.
TEST(ScenarioTest, ASpeechPlaysOnAfterTheStopWhereTheFrameSays) {
    // One row is one speech kind with one way of ending. The three numbers are what the "is it
    // playing" native must answer, 1 for playing and 0 for silent.
    struct Case {
        const char* key;
        NativeId asks;
        NativeId stops;
        const char* playsOn;  // the frame's word, or nullptr
        uint64_t afterStop;   // the answers after the stop in frame 1
        uint64_t frame2;      // in frame 2
        uint64_t frame3;      // in frame 3, whose state ends the speech
    };
    // The two speech kinds go through the same three endings. With no word the stop works at once
    // (0, 0, 0); with "frame" the speech lasts to the end of frame 1 (1, 0, 0); with "scenario" it
    // lasts until frame 3's state sets it to false (1, 1, 0).
    const Case cases[] = {
        {"ambientSpeech", NativeId::IsAmbientSpeechPlaying, NativeId::StopAmbientSpeech, nullptr, 0,
         0, 0},
        {"ambientSpeech", NativeId::IsAmbientSpeechPlaying, NativeId::StopAmbientSpeech, "frame", 1,
         0, 0},
        {"ambientSpeech", NativeId::IsAmbientSpeechPlaying, NativeId::StopAmbientSpeech, "scenario",
         1, 1, 0},
        {"scriptedSpeech", NativeId::IsScriptedSpeechPlaying, NativeId::StopScriptedSpeech, nullptr,
         0, 0, 0},
        {"scriptedSpeech", NativeId::IsScriptedSpeechPlaying, NativeId::StopScriptedSpeech, "frame",
         1, 0, 0},
        {"scriptedSpeech", NativeId::IsScriptedSpeechPlaying, NativeId::StopScriptedSpeech,
         "scenario", 1, 1, 0},
    };
    for (const Case& c : cases) {
        // The trace names the failing row, for example "ambientSpeech frame", with "-" for a row
        // without a word. The null check is needed because a std::string cannot be built from a
        // null pointer.
        SCOPED_TRACE(std::string(c.key) + " " + (c.playsOn != nullptr ? c.playsOn : "-"));
        const std::string key = c.key;
        // The fragment brings its own leading comma because it is spliced in right after the state
        // object. For ambientSpeech and "frame" it reads , "inputs": {"playsOnAfterStop":
        // {"ambientSpeech": "frame"}}. Without a word it is empty, and the frame has no inputs at
        // all.
        const std::string inputs = c.playsOn == nullptr ? ""
                                                        : R"(, "inputs": {"playsOnAfterStop": {")" +
                                                              key + R"(": ")" + c.playsOn + "\"}}";
        // Frame 2 has no entry on purpose. Whether speech still plays there depends only on what
        // the stop in frame 1 left behind, since no state switches it on or off until frame 3.
        const sim::Scenario scenario = sim::ParseScenario(
            R"({"frames": [{"frame": 1, "state": {")" + key + R"(": true})" + inputs +
                R"(}, {"frame": 3, "state": {")" + key + R"(": false}}]})",
            "stop.json");
        sim::SimulatorOptions options;
        options.attach = false;  // only the host and its world: the calls are the test's
        sim::Simulator game(options);
        // This is a reference to the simulator's own world. Applying the scenario to a copy would
        // leave the host answering from a world the scenario had not touched.
        sim::World& world = game.world;
        sim::ApplyScenarioStart(scenario, world);
        // Calls one native through the host with the player's ped as its only argument and returns
        // the answer. The world is captured by reference, so the handle is read at the time of
        // each call. It serves for the stop as well, where the result is ignored.
        const auto ask = [&game, &world](NativeId id) {
            return testing_game::CallThroughHost(game.Core(), NativeHash(id),
                                                 {static_cast<uint32_t>(world.state.playerPed)});
        };
        // The position in this array is the frame number less one, so the loop below plays exactly
        // frames 1, 2 and 3.
        const uint64_t expected[] = {c.afterStop, c.frame2, c.frame3};
        for (const uint64_t answer : expected) {
            sim::ApplyScenarioFrame(scenario, world);
            world.BeginFrame();
            SCOPED_TRACE(world.frame);
            // Frame 1 asks twice. The first answer must be 1, which proves that the speech was
            // playing before the stop; without it, a silent world would satisfy the rows that
            // expect 0.
            if (world.frame == 1) {
                EXPECT_EQ(ask(c.asks), 1U);
                ask(c.stops);
            }
            EXPECT_EQ(ask(c.asks), answer);
            world.EndFrame();
        }
    }
}

// The transcript's words for the player's state, field by field, and in the reader's order when
// a frame sets several.
TEST(ScenarioTest, TheStateIsToldInTheTranscriptsWordsInTheReadersOrder) {
    struct Case {
        const char* state;
        const char* told;
    };
    // Rows with one field check its wording and those with several check the order. "riding" is
    // told before "mountSpeed" although the file gives it last. An empty text means that the field
    // is not told, as with "mount". In "nearby" the 0 is left out and the unnamed 77 is told by
    // its handle.
    const std::vector<Case> cases = {
        {R"("riding": true)", "the player rides"},
        {R"("riding": false)", "the player is on foot"},
        {R"("inCombat": true)", "the player is in combat"},
        {R"("inCombat": false)", "the player is out of combat"},
        {R"("ambientSpeech": true)", "the game's own ambient speech plays"},
        {R"("ambientSpeech": false)", "the game's ambient speech ends"},
        {R"("scriptedSpeech": true)", "scripted speech plays"},
        {R"("scriptedSpeech": false)", "scripted speech ends"},
        {R"("mountSpeed": 12.5)", "the horse runs at 12.5"},
        {R"("mount": 900)", ""},
        {R"("scriptedSpeech": false, "inCombat": true, "mountSpeed": 3, "riding": true)",
         "the player rides; the horse runs at 3; the player is in combat; scripted speech ends"},
        {R"("player": {"id": 2})", "the player changes"},
        {R"("player": {"ped": 5})", "the player changes"},
        {R"("clock": "07:05")", "the clock is set to 07:05"},
        {R"("nearby": ["Dutch", 0, 77])", "near: Dutch, 77"},
        {R"("nearby": [0])", "nobody is near"},
        {R"("lockOn": "Dutch")", "locks on to Dutch (CS_dutch)"},
        {R"("lockOn": {"entity": 0})", "no lock-on"},
        {R"("lockOn": {"entity": "Dutch", "writesSlot": false})",
         "locks on to Dutch (CS_dutch) (the game leaves the target slot unwritten)"},
        {R"("freeAim": "Dutch")", "aims at Dutch (CS_dutch)"},
        {R"("freeAim": null)", "aims at nothing"},
        // The held controls are a set, told in name order as "still holds" tells them.
        {R"("held": ["INPUT_HORSE_STOP", "INPUT_HORSE_SPRINT"])",
         "holds INPUT_HORSE_SPRINT, INPUT_HORSE_STOP"},
        {R"("held": [])", "holds no control"},
        {R"("held": [], "freeAim": 0, "lockOn": 0, "nearby": [], "clock": "23:00", "player": {"id": 1})",
         "the player changes; the clock is set to 23:00; nobody is near; no lock-on; "
         "aims at nothing; holds no control"},
    };
    // Told in frame 2: the first frame's clock is where the story starts, and is not told.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // A row holds bare fields without braces and is spliced in as the body of frame 2's state.
        // Dutch is declared with a model, which is why the lock-on and aim texts read "Dutch
        // (CS_dutch)".
        const sim::Scenario scenario = sim::ParseScenario(
            std::string(R"({"peds": {"201": {"name": "Dutch", "model": "CS_dutch"}},)"
                        R"( "frames": [{"frame": 1, "state": {"clock": "06:00"}},)"
                        R"( {"frame": 2, "state": {)") +
                c.state + "}}]}",
            "told.json");
        // The texts come from the parsed scenario and a frame number alone; no simulator is
        // started and no frame is played.
        EXPECT_EQ(sim::DescribeHappenings(scenario, 1), "");
        EXPECT_EQ(sim::DescribeHappenings(scenario, 2), c.told);
    }
}

TEST(ScenarioTest, ExpectationsThatHold) {
    // Expectations may cover single frames or ranges and may overlap: the line spoken in frame 3
    // is matched by its own frame and again by the range 1 to 5. The forced draws show up in the
    // trace as two numbers of 0, and the third draw's value 1 appears as variation 2. Trace lines
    // are matched as exact text, so their spelling must follow what the plugin writes.
    const std::string expectations = R"(
    {"frames": [1, 2], "trace": []},
    {"frame": 3, "trace": ["player greeted ped", "Returned Random Number: 0", "dutch",
      "Returned Random Number: 0", "VoiceLine GREET_DUTCH", "VoiceName SADIE_ADLER", "Varation 2",
      "Greet Num that Ran: 1", "PedInfo Size: 1"],
     "spoken": ["GREET_DUTCH #2 SADIE_ADLER"]},
    {"frames": [1, 5], "spoken": ["GREET_DUTCH #2 SADIE_ADLER"]},
    {"frames": [4, 5], "silent": true})";
    const std::optional<sim::ExpectationFailure> failure = Play(DutchScenario(expectations));
    // The message is read only if the check fails, because gtest evaluates what is streamed after
    // a passing assertion not at all. With an empty optional the arrow is therefore not reached.
    EXPECT_FALSE(failure.has_value()) << failure->message;
}

TEST(ScenarioTest, ExpectationsThatFailNameTheFrameAndBothLines) {
    struct Case {
        const char* expectation;
        int frame;
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"({"frame": 3, "spoken": ["GREET_DUTCH #3 SADIE_ADLER"]})", 3,
         "dutch.json:8: frame 3, spoken line 1\n"
         "  expected: GREET_DUTCH #3 SADIE_ADLER\n"
         "  actual:   GREET_DUTCH #2 SADIE_ADLER"},
        {R"({"frame": 3, "trace": ["player greeted ped", "dutch"]})", 3,
         "dutch.json:8: frame 3, trace line 2\n"
         "  expected: dutch\n"
         "  actual:   Returned Random Number: 0"},
        {R"({"frame": 4, "spoken": ["GREET_DUTCH #2 SADIE_ADLER"]})", 4,
         "dutch.json:8: frame 4, spoken line 1\n"
         "  expected: GREET_DUTCH #2 SADIE_ADLER\n"
         "  actual:   (no more lines)"},
        {R"({"frames": [2, 5], "silent": true})", 3,
         "dutch.json:8: nothing should be said in frames 2 to 5, but frame 3 says a line\n"
         "  expected: (no more lines)\n"
         "  actual:   GREET_DUTCH #2 SADIE_ADLER"},
        {R"({"frame": 2, "trace": ["player greeted ped"]})", 2,
         "dutch.json:8: frame 2, trace line 1\n"
         "  expected: player greeted ped\n"
         "  actual:   (no more lines)"},
    };
    for (const Case& c : cases) {
        // Each row plays the scenario afresh with a single expectation, so no other expectation
        // can fail first and hide the one under test.
        const std::optional<sim::ExpectationFailure> failure = Play(DutchScenario(c.expectation));
        // An assertion that leaves the test is needed here, because the next lines read through
        // the optional and it must not be empty.
        ASSERT_TRUE(failure.has_value()) << c.expectation;
        EXPECT_EQ(failure->frame, c.frame) << c.expectation;
        EXPECT_EQ(failure->message, c.message) << c.expectation;
    }
}

TEST(ScenarioTest, TheEarliestDifferenceIsReported) {
    // Both expectations fail, and the one for the later frame is written first. Reporting by order
    // in the file would name frame 4; reporting by time names frame 3.
    const std::optional<sim::ExpectationFailure> failure = Play(DutchScenario(R"(
    {"frame": 4, "trace": ["late"]},
    {"frame": 3, "spoken": ["EARLY #1 SADIE_ADLER"]})"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->frame, 3);
    EXPECT_NE(failure->message.find("expected: EARLY #1 SADIE_ADLER"), std::string::npos)
        << failure->message;
}

// A stranger on the lock-on calmed down: the line goes to him, written by his name or handle.
TEST(ScenarioTest, AListenerIsWrittenByNameOrByHandle) {
    // Builds a scenario with two named peds and one expected line, then plays it. Stranger is both
    // nearby and locked on to, and the press in frame 2 brings the line. The last draw is forced
    // to 4 out of a bound of 5, which goes with variation #5, one more than the value drawn.
    const auto play = [](const std::string& spoken) {
        return Play(R"({
  "peds": {"201": {"name": "Stranger", "testE33F98BD": 1}, "202": {"name": "Rider"}},
  "frames": [
    {"frame": 1, "state": {"nearby": ["Stranger"], "lockOn": "Stranger"}},
    {"frame": 2, "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_POS"],
      "draws": [{"bound": 3, "value": 1}, {"bound": 5, "value": 4}]}}
  ],
  "expect": [{"frame": 2, "spoken": [")" +
                    spoken + R"("]}]
})");
    };
    // Ped 201 is Stranger, so the two spellings mean the same listener and both must hold.
    for (const char* holds : {"GET_AWAY_FROM_ME #5 SADIE_ADLER to Stranger",
                              "GET_AWAY_FROM_ME #5 SADIE_ADLER to 201"}) {
        const std::optional<sim::ExpectationFailure> failure = play(holds);
        EXPECT_FALSE(failure.has_value()) << holds << ": " << failure->message;
    }
    // The expected side may differ from what was written, because a failure words a listener by
    // name when the file gives one: "to 202" comes back as "to Rider".
    struct Case {
        const char* spoken;
        const char* expected;  // as the failure words it
    };
    // The line, variation and voice are right in every row, so only the listener can make the
    // difference. Leaving the listener out, as in the last row, is a difference too and does not
    // mean "said to anyone".
    for (const Case& c : std::vector<Case>{
             {"GET_AWAY_FROM_ME #5 SADIE_ADLER to Rider",
              "GET_AWAY_FROM_ME #5 SADIE_ADLER to Rider"},
             {"GET_AWAY_FROM_ME #5 SADIE_ADLER to 202", "GET_AWAY_FROM_ME #5 SADIE_ADLER to Rider"},
             {"GET_AWAY_FROM_ME #5 SADIE_ADLER", "GET_AWAY_FROM_ME #5 SADIE_ADLER"}}) {
        const std::optional<sim::ExpectationFailure> failure = play(c.spoken);
        ASSERT_TRUE(failure.has_value()) << c.spoken;
        // The search text spans the expected and the actual line together, so they must stand next
        // to each other in this order. The heading with file, line and frame is left out of the
        // comparison.
        EXPECT_NE(
            failure->message.find(std::string("expected: ") + c.expected +
                                  "\n  actual:   GET_AWAY_FROM_ME #5 SADIE_ADLER to Stranger"),
            std::string::npos)
            << failure->message;
    }
}

TEST(ScenarioTest, BrokenFilesAreRefusedByLineAndField) {
    // The text is a std::string and not a char pointer because some rows contain NUL bytes. Those
    // rows give their length explicitly, as in std::string("{\0\"\0", 4); built from the pointer
    // alone, the string would end at the first NUL.
    struct Case {
        std::string text;
        std::string message;
    };
    // The shared endings below start in the middle of a sentence. This one and the next open with
    // a quotation mark that closes the text quoted by the row, so a row ends its own part without
    // one.
    const std::string form =
        "\": a spoken line is written LINE #VARIATION VOICE, then \"to\" and the listener's name "
        "or handle if it has one, e.g. \"GET_AWAY_FROM_ME #5 SADIE_ADLER to Stranger\"";
    const std::string spelling = "\": a handle is written in plain decimal, one way only";
    // Appended to the rows about time. Their numbers come from the frame step: from 10 s in frame
    // 1, two steps of 0.016666667 s give 10.033333334 s in frame 3, the clock that the time 9.5 in
    // frame 4 falls behind.
    const std::string rises =
        ": the time rises from frame to frame (the clock reads 1000 s in frame 1 unless frame 1 "
        "gives its own time)";
    const std::vector<Case> cases = {
        {"{\n  \"frames\": [\n    {\"frame\": 1,}\n  ]\n}",
         "bad.json:3:17: not valid JSON: expected a field name in double quotes"},
        {"{\"frames\": [", "bad.json:1:13: not valid JSON: unexpected end of the file"},
        {"[1, 2]", "bad.json:1: a scenario is a JSON object, found a list"},
        {"{\n  \"name\": \"x\",\n  \"frame\": []\n}",
         "bad.json:3: frame: unknown field \"frame\"; did you mean \"frames\"?"},
        {"{\"frames\": [\n {\"frame\": 1,\n  \"state\": {\"riding\": \"yes\"}}]}",
         "bad.json:3: frames[0].state.riding: expected a whole number or true/false, found a text"},
        {"{\"frames\": [{\"frame\": 1, \"inputs\": {\"pressed\": [\n\"INPUT_HORSE_SPRIN\"]}}]}",
         "bad.json:2: frames[0].inputs.pressed[0]: unknown control \"INPUT_HORSE_SPRIN\"; did "
         "you mean \"INPUT_HORSE_SPRINT\"?"},
        {"{\"peds\": {\"5\": {}},\n \"frames\": [{\"frame\": 2, \"inputs\": {\"events\": {\"5\": "
         "[\"Greeted\"]}}}]}",
         "bad.json:2: frames[0].inputs.events.5[0]: unknown event \"Greeted\"; known: "
         "PedGreetedPlayer, GroupGreet, PlayerGreetedPed, DefusedByPlayer, InsultedByPlayer, "
         "Bump, PlayerHogtiedPed"},
        {"{\"frames\": [\n {\"frame\": 5},\n {\"frame\": 4}]}",
         "bad.json:3: frames[1].frame: frame 4 is out of order: it must come after frame 5"},
        {"{\"frames\": [\n {\"frame\": 5},\n {\"frame\": 5}]}",
         "bad.json:3: frames[1].frame: frame 5 is given twice; say everything about a frame in "
         "one entry"},
        // Whole numbers beyond 64 bits are still whole numbers, out of range.
        {"{\"seed\": 12345678901234567890123}",
         "bad.json:1: seed: must be from 0 to 9223372036854775807"},
        {"{\"seed\": 18446744073709551615}",
         "bad.json:1: seed: must be from 0 to 9223372036854775807"},
        {"{\"frames\": [{\"frame\": 1, \"state\": {\"nearby\": [-12345678901234567890123]}}]}",
         "bad.json:1: frames[0].state.nearby[0]: must be from -2147483648 to 2147483647"},
        {"{\"frames\": [{\"frame\": 1, \"state\": {\"riding\": 12345678901234567890123}}]}",
         "bad.json:1: frames[0].state.riding: must be from -2147483648 to 2147483647"},
        {"{\"name\": \"ok\",\n \"description\": \"caf\xE9\"}",
         "bad.json:2:22: not valid JSON: a text that is not valid UTF-8; save the file as UTF-8"},
        {"\xEF\xBB\xBF{\"nam\": 1}",
         "bad.json:1: nam: unknown field \"nam\"; did you mean \"name\"?"},
        {"{\"a\": 01}", "bad.json:1:8: not valid JSON: a number may not start with 0"},
        {"{\"a\": tru}", "bad.json:1:7: not valid JSON: expected a JSON value"},
        {"{\"a\": \"\\q\"}", "bad.json:1:10: not valid JSON: unknown escape \\q"},
        {"{\"a\": \"\\u12G4\"}",
         "bad.json:1:12: not valid JSON: a \\u escape needs four hex digits"},
        {"{\"a\": 1 \"b\": 2}", "bad.json:1:9: not valid JSON: expected ',' or '}'"},
        {"{\"a\": 1e999}", "bad.json:1:12: not valid JSON: a number too large"},
        {"{}\n\n  x", "bad.json:3:3: not valid JSON: unexpected text after the JSON value"},
        {"{\"frames\": [{\"frame\": 0}]}", "bad.json:1: frames[0].frame: must be from 1 to 216000"},
        {"{\"frames\": [{\"frame\": 1, \"state\": {\"lockOn\": \"Dutch\"}}]}",
         "bad.json:1: frames[0].state.lockOn: no ped or entity is named \"Dutch\"; give a handle "
         "number"},
        {"{\"frames\": [{\"frame\": 1, \"state\": {\"clock\": \"25:00\"}}]}",
         "bad.json:1: frames[0].state.clock: expected the game time as \"HH:MM\" (00:00 to "
         "23:59), found \"25:00\""},
        {"{\"frames\": [{\"frame\": 1, \"state\": {\"nearby\": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,"
         "15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32]}}]}",
         "bad.json:1: frames[0].state.nearby: at most 31 nearby peds, found 32"},
        {"{\"frames\": [{\"frame\": 1, \"inputs\": {\"draws\": [{\"bound\": 2, \"value\": 2}]}}]}",
         "bad.json:1: frames[0].inputs.draws[0].value: must be from 0 to 1"},
        {"{\"frames\": [{\"frame\": 1, \"inputs\": {\"playsOnAfterStop\": "
         "{\"ambientSpeech\": \"later\"}}}]}",
         "bad.json:1: frames[0].inputs.playsOnAfterStop.ambientSpeech: \"later\" is neither "
         "\"frame\" nor \"scenario\""},
        {"{\"frames\": [{\"frame\": 1, \"inputs\": {\"playsOnAfterStop\": "
         "{\"inCombat\": \"frame\"}}}]}",
         "bad.json:1: frames[0].inputs.playsOnAfterStop.inCombat: unknown field \"inCombat\"; "
         "known: ambientSpeech, scriptedSpeech"},
        {"{\"startState\": {\"peds\": [{\"flag\": true}]}}",
         "bad.json:1: startState.peds[0]: a ped's record needs \"ped\""},
        {"{\"startState\": {\"peds\": [{\"ped\": \"Dutch\"}]}}",
         "bad.json:1: startState.peds[0].ped: no ped or entity is named \"Dutch\"; give a handle "
         "number"},
        {"{\"startState\": {\"values\": {\"targetPed\": 1.5}}}",
         "bad.json:1: startState.values.targetPed: expected a whole number, found a number with a "
         "fraction"},
        {"{\"startState\": {\"target\": 101}}",
         "bad.json:1: startState.target: unknown field \"target\"; known: byKey, "
         "values, texts, peds"},
        {"{\"expect\": [{\"frame\": 1}]}",
         "bad.json:1: expect[0]: an expectation needs \"trace\", \"spoken\" or \"silent\""},
        {"{\"expect\": [{\"frame\": 1, \"silent\": true, \"spoken\": []}]}",
         "bad.json:1: expect[0].silent: \"silent\" and \"spoken\" together; \"silent\" is "
         "\"spoken\": []"},
        {"{\"seed\": -1}", "bad.json:1: seed: must be from 0 to 9223372036854775807"},
        {"{\"name\": \"a\", \"name\": \"b\"}",
         "bad.json:1:21: not valid JSON: field \"name\" appears twice"},
        {"{\"frames\": [{\"frame\": 1, \"state\": {\"nearby\": [1.5]}}]}",
         "bad.json:1: frames[0].state.nearby[0]: expected a handle number or a name, found a "
         "number with a fraction"},
        {"", "bad.json:1:1: not valid JSON: the file holds no JSON value"},
        // A spoken line that does not read LINE #VARIATION VOICE [to LISTENER].
        {"{\"expect\": [{\"frame\": 1, \"spoken\": [\"GREET_DUTCH SADIE_ADLER\"]}]}",
         "bad.json:1: expect[0].spoken[0]: \"GREET_DUTCH SADIE_ADLER" + form},
        {"{\"expect\": [{\"frame\": 1, \"spoken\": [\"GREET_DUTCH #x SADIE_ADLER\"]}]}",
         "bad.json:1: expect[0].spoken[0]: \"GREET_DUTCH #x SADIE_ADLER" + form},
        {"{\"expect\": [{\"frame\": 1, \"spoken\": [\"GREET_DUTCH #-2 SADIE_ADLER\"]}]}",
         "bad.json:1: expect[0].spoken[0]: \"GREET_DUTCH #-2 SADIE_ADLER" + form},
        {"{\"expect\": [{\"frame\": 1, \"spoken\": [\"GREET_DUTCH #2  SADIE_ADLER\"]}]}",
         "bad.json:1: expect[0].spoken[0]: \"GREET_DUTCH #2  SADIE_ADLER" + form},
        {"{\"expect\": [{\"frame\": 1, \"spoken\": [\"GREET_DUTCH #2 SADIE_ADLER Dutch\"]}]}",
         "bad.json:1: expect[0].spoken[0]: \"GREET_DUTCH #2 SADIE_ADLER Dutch" + form},
        {"{\"expect\": [{\"frame\": 1, \"spoken\": [\"GREET_DUTCH #2 SADIE_ADLER to\"]}]}",
         "bad.json:1: expect[0].spoken[0]: \"GREET_DUTCH #2 SADIE_ADLER to" + form},
        {"{\"peds\": {\"101\": {\"name\": \"Dutch\"}},\n \"expect\": [{\"frame\": 1, "
         "\"spoken\": [\"GREET_DUTCH #2 SADIE_ADLER to Dutc\"]}]}",
         "bad.json:2: expect[0].spoken[0]: no ped or entity is named \"Dutc\"; did you mean "
         "\"Dutch\"?"},
        {"{\"expect\": [{\"frame\": 1, \"spoken\": [\"GREET_DUTCH #2 SADIE_ADLER to 0\"]}]}",
         "bad.json:1: expect[0].spoken[0]: \"GREET_DUTCH #2 SADIE_ADLER to 0\": a line said to no "
         "one is written without \"to\""},
        // One handle, one spelling.
        {"{\"peds\": {\"101\": {\"name\": \"Dutch\"},\n \"0101\": {\"name\": \"Hosea\"}}}",
         "bad.json:2: peds.0101: the handle \"0101\" is written \"101\": a handle is written in "
         "plain decimal, one way only"},
        {"{\"peds\": {\"101\": {}}, \"frames\": [{\"frame\": 1, \"state\": {\"peds\": "
         "{\"0101\": {\"fleeing\": true}}}}]}",
         "bad.json:1: frames[0].state.peds.0101: the handle \"0101\" is written \"101" + spelling},
        {"{\"objects\": {\"-0950\": \"the wagon\"}}",
         "bad.json:1: objects.-0950: the handle \"-0950\" is written \"-950" + spelling},
        {"{\"frames\": [{\"frame\": 1, \"state\": {\"lockOn\": \"-0\"}}]}",
         "bad.json:1: frames[0].state.lockOn: the handle \"-0\" is written \"0" + spelling},
        // A file saved as UTF-16 by a Windows editor.
        {std::string("\xFF\xFE{\0}\0", 6),
         "bad.json:1: the file is in UTF-16 (little-endian); save it as UTF-8"},
        {std::string("\xFE\xFF\0{\0}", 6),
         "bad.json:1: the file is in UTF-16 (big-endian); save it as UTF-8"},
        {std::string("{\0\"\0", 4),
         "bad.json:1: the file is in UTF-16 (little-endian); save it as UTF-8"},
        // UTF-32, whose little-endian mark begins as UTF-16's does.
        {std::string("\xFF\xFE\0\0{\0\0\0}\0\0\0", 12),
         "bad.json:1: the file is in UTF-32 (little-endian); save it as UTF-8"},
        {std::string("{\0\0\0}\0\0\0", 8),
         "bad.json:1: the file is in UTF-32 (little-endian); save it as UTF-8"},
        {std::string("\0\0\xFE\xFF\0\0\0{\0\0\0}", 12),
         "bad.json:1: the file is in UTF-32 (big-endian); save it as UTF-8"},
        {std::string("\0\0\0{\0\0\0}", 8),
         "bad.json:1: the file is in UTF-32 (big-endian); save it as UTF-8"},
        // Digits past a 32-bit handle are a handle out of range, wherever a handle goes.
        {"{\"peds\": {\"2147483648\": {}}}",
         "bad.json:1: peds.2147483648: the handle 2147483648 is out of range: a handle is a "
         "32-bit number, from -2147483648 to 2147483647"},
        {"{\"objects\": {\"-2147483649\": \"cart\"}}",
         "bad.json:1: objects.-2147483649: the handle -2147483649 is out of range: a handle is "
         "a 32-bit number, from -2147483648 to 2147483647"},
        {"{\"frames\": [{\"frame\": 1, \"state\": {\"lockOn\": \"99999999999\"}}]}",
         "bad.json:1: frames[0].state.lockOn: the handle 99999999999 is out of range: a handle "
         "is a 32-bit number, from -2147483648 to 2147483647"},
        // The clock never goes back nor stands still: 1000 s in frame 1 unless it gives a time.
        {"{\"frames\": [\n{\"frame\": 1, \"time\": 10},\n{\"frame\": 4, \"time\": 9.5}]}",
         "bad.json:3: frames[1].time: frame 4 gives the time 9.5 s, not after the clock in "
         "frame 3 (10.033333334 s)" +
             rises},
        {"{\"frameStep\": 0.5, \"frames\": [{\"frame\": 1, \"time\": 10},\n"
         "{\"frame\": 2, \"time\": 10}]}",
         "bad.json:2: frames[1].time: frame 2 gives the time 10 s, not after the clock in "
         "frame 1 (10 s)" +
             rises},
        {"{\"frames\": [{\"frame\": 3, \"time\": 999}]}",
         "bad.json:1: frames[0].time: frame 3 gives the time 999 s, not after the clock in "
         "frame 2 (1000.016666667 s)" +
             rises},
    };
    // The checks inside do not leave the loop, so one run of the test reports every row that
    // differs, each with its text.
    for (const Case& c : cases) {
        try {
            // The result is dropped because only the throw matters. Reaching the next line means
            // that the broken text was accepted.
            sim::ParseScenario(c.text, "bad.json");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const sim::ScenarioError& error) {
            // The whole message is compared, so any change of wording, field order in a "known"
            // list or suggested name has to be made in this table as well.
            EXPECT_EQ(std::string(error.what()), c.message) << c.text;
        }
    }
}

// As many frame entries as a run has frames, each with a few values: within the file's 16 MiB,
// so read. Only the size and the frame numbers limit a file.
TEST(ScenarioTest, AnEntryForEveryFrameOfTheLongestRunIsRead) {
    const int longestRun = 216000;  // frames, as the README promises
    std::string text = "{\"peds\": {\"101\": {}}, \"frames\": [";
    // Frames are numbered from 1, and 216000 is also the highest number the reader takes, as the
    // "must be from 1 to 216000" row above shows.
    for (int frame = 1; frame <= longestRun; ++frame) {
        // An entry takes at most 72 bytes with its separator, so 216000 of them stay under 15.6
        // million bytes, against 16777216 in 16 MiB. That leaves room for only a few more bytes
        // per entry. The repeated 101 and the 0 in "nearby" are accepted as they stand.
        text += std::string(frame > 1 ? ",\n" : "") + "{\"frame\": " + std::to_string(frame) +
                ", \"state\": {\"nearby\": [101, 0, 101], \"riding\": " +
                (frame % 2 == 0 ? "true" : "false") + "}}";
    }
    text += "]}";
    // If the text outgrew the limit, the parse below would be refused for its size and say nothing
    // about the number of entries, so the test stops here first.
    ASSERT_LT(text.size(), sim::kScenarioMaxBytes);
    EXPECT_EQ(sim::ParseScenario(text, "long.json").frames.size(), static_cast<size_t>(longestRun));
}

// Frame 1 may start the clock anywhere; each later time lies past the frame before it, by as
// little as a nanosecond. A control named twice in a frame is one press.
TEST(ScenarioTest, TimesThatRiseAndControlsNamedTwiceAreTaken) {
    // Frames 3 to 8 have no entry, and a gap like that is allowed. The step from 0 to 0.000000001
    // s is one nanosecond, the smallest rise the clock can hold.
    const sim::Scenario scenario = sim::ParseScenario(R"({"frames": [
    {"frame": 1, "time": 0},
    {"frame": 2, "time": 0.000000001},
    {"frame": 9, "time": 500},
    {"frame": 10, "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_ROB", "INPUT_INTERACT_LOCKON_ROB"],
                             "released": ["INPUT_HORSE_STOP", "INPUT_HORSE_STOP"]}}]})",
                                                      "rising.json");
    // Guards the indexing that follows. The index counts entries and not frames, so frames[2] is
    // the entry for frame 9.
    ASSERT_EQ(scenario.frames.size(), 4U);
    // Times are kept as whole nanoseconds: 500 s times 1000000000 is 500000000000.
    EXPECT_EQ(scenario.frames[2].clockNanos, 500000000000);
    // Each control was named twice in the file and is told once. The presses come before the
    // releases.
    EXPECT_EQ(sim::DescribeHappenings(scenario, 10),
              "presses INPUT_INTERACT_LOCKON_ROB; releases INPUT_HORSE_STOP");
    // Without a time in frame 1 the clock starts where the world's does.
    EXPECT_EQ(sim::World().clockNanos, sim::kWorldClockStartNanos);
    // With no entry for frame 1, its clock is taken to read 1000 s, and a time given for frame 2
    // has to lie after that. This one does, so the file is read.
    EXPECT_NO_THROW(
        sim::ParseScenario(R"({"frames": [{"frame": 2, "time": 1000.016666668}]})", "start.json"));
}

TEST(ScenarioTest, AByteOrderMarkIsAcceptedAndANulByteIsNot) {
    // The three bytes in front are the UTF-8 byte order mark. They are skipped before the JSON is
    // read, and the fields behind them arrive unchanged.
    const sim::Scenario scenario =
        sim::ParseScenario("\xEF\xBB\xBF{\"name\": \"saved on Windows\"}", "bom.json");
    EXPECT_EQ(scenario.name, "saved on Windows");
    // The parser underneath would take a NUL byte for the end of the text.
    for (const std::string& text : {std::string("{}\0{", 4), std::string("{\"a\0\": 1}", 9)}) {
        // The first text would pass as a complete {} if reading stopped at the NUL, and the brace
        // behind it would go unnoticed. The second has the NUL inside a field name. Both give
        // their length so that the NUL is really part of the text.
        EXPECT_THROW(sim::ParseScenario(text, "nul.json"), sim::ScenarioError);
    }
}

TEST(ScenarioTest, ProbableMistakesAreWarnedAboutByLineAndField) {
    // Warnings do not refuse the file: the scenario is returned and carries them. Several entries
    // are here to show what is not warned about: a lock-on to a declared object, Dutch's event in
    // frame 2 while he is still nearby from frame 1, Hosea's event in the frame that makes him
    // nearby, and a listener given by a declared handle.
    const sim::Scenario scenario = sim::ParseScenario(R"({
  "peds": {"101": {"name": "Dutch"}, "102": {"name": "Hosea"}},
  "objects": {"950": "the wagon"},
  "frames": [
    {"frame": 1, "state": {"nearby": ["Dutch"], "lockOn": "the wagon"}},
    {"frame": 2, "inputs": {"events": {"Dutch": ["Bump"],
      "Hosea": ["PlayerGreetedPed"]}}},
    {"frame": 3, "state": {"nearby": ["Hosea"], "freeAim": 555},
     "inputs": {"events": {"Hosea": ["Bump"]}}},
    {"frame": 4, "state": {"lockOn": {"entity": 777, "writesSlot": false}}}
  ],
  "expect": [{"frame": 4, "spoken": ["GET_AWAY_FROM_ME #5 SADIE_ADLER to 777"]},
             {"frame": 4, "spoken": ["GET_AWAY_FROM_ME #5 SADIE_ADLER to 102"]}]
})",
                                                      "warn.json");
    // The warnings are listed in the order of the lines they point to. A target may be declared as
    // a ped or an object, while a listener has to be a ped, which is why the last text names only
    // "peds".
    const std::vector<std::string> expected = {
        "warn.json:7: frames[1].inputs.events.Hosea: Hosea is not nearby in frame 2, so the "
        "plugin does not hear its events; add it to the state's \"nearby\"",
        "warn.json:8: frames[2].state.freeAim: the target 555 is not a ped or object of this "
        "file; declare it in \"peds\" or \"objects\"",
        "warn.json:10: frames[3].state.lockOn: the target 777 is not a ped or object of this "
        "file; declare it in \"peds\" or \"objects\"",
        "warn.json:12: expect[0].spoken[0]: the listener 777 is not a ped of this file; declare "
        "it in \"peds\"",
    };
    // Comparing the complete list also catches a warning too many, so the harmless entries above
    // are tested along with the doubtful ones.
    EXPECT_EQ(scenario.warnings, expected);
}

TEST(ScenarioTest, DeepNestingIsRefusedNotFollowed) {
    // The 100000 brackets are never closed, so the text is broken in two ways. The refusal must
    // come from the depth, before the end of the file is reached; a parser that called itself for
    // each bracket could run out of stack on the way.
    const std::string deep = "{\"description\": " + std::string(100000, '[');
    try {
        sim::ParseScenario(deep, "deep.json");
        ADD_FAILURE() << "accepted";
    } catch (const sim::ScenarioError& error) {
        // Only the reason is looked for, so the depth at which the reader gives up can change
        // without touching this test.
        EXPECT_NE(std::string(error.what()).find("nested too deeply"), std::string::npos)
            << error.what();
    }
}

}  // namespace
