// The toggle, reload and record actions on the pad: button combinations as Brimmaloch.ini names
// them, the game's controls they stand for, and what the frames ask the game and do when a
// combination is pressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "game/controls.h"
#include "game/pad_controls.h"
#include "plugin/button_names.h"
#include "plugin/settings.h"
#include "sim/host/simulator.h"
#include "sim/world/joaat.h"
#include "tests/expected_calls.h"
#include "tests/settings_read.h"
#include "tests/sim_command.h"

namespace {

using Lines = std::vector<std::string>;

using settings_read::Problems;

// Each row's hash is the game's hash of its name: a misspelt name would be a control that never
// fires. Every pad name stands for a control of the table, and no name stands twice.
TEST(PadControlsTest, TheTableHoldsTheGamesHashesOfItsNames) {
    std::set<std::string> names;
    for (const GameControl& control : kGameControls) {
        SCOPED_TRACE(control.name);
        EXPECT_EQ(JoaatHash(control.name), control.hash);
        EXPECT_TRUE(names.insert(control.name).second);
    }
    std::set<std::string> padNames;
    for (const PadButtonName& button : kPadButtonNames) {
        SCOPED_TRACE(button.name);
        EXPECT_EQ(names.count(button.control), 1U);
        EXPECT_TRUE(padNames.insert(button.name).second);
    }
    // The controls the plugin answers are in the table: a combination on one is kept with a
    // warning, never refused as unknown.
    for (const char* answered : kControlNames) {
        EXPECT_EQ(names.count(answered), 1U) << answered;
    }
}

TEST(ButtonNamesTest, CombinationsReadAsTheirControlsAndBack) {
    struct Case {
        const char* text;
        const char* held;     // the game's control, or nullptr
        const char* pressed;  // nullptr: no combination
        const char* shown;    // as the log shows it
    };
    const std::vector<Case> cases = {
        {"DPadDown + RS", "INPUT_FRONTEND_DOWN", "INPUT_FRONTEND_RS", "DPadDown+RS"},
        {"dpaddown+rs", "INPUT_FRONTEND_DOWN", "INPUT_FRONTEND_RS", "DPadDown+RS"},
        {"  L1 + Triangle  ", "INPUT_FRONTEND_LB", "INPUT_FRONTEND_Y", "L1+Triangle"},
        {"LB + Y", "INPUT_FRONTEND_LB", "INPUT_FRONTEND_Y", "LB+Y"},
        {"Cross", nullptr, "INPUT_FRONTEND_ACCEPT", "Cross"},
        {"A", nullptr, "INPUT_FRONTEND_ACCEPT", "A"},
        {"Circle", nullptr, "INPUT_FRONTEND_CANCEL", "Circle"},
        {"Square + Options", "INPUT_FRONTEND_X", "INPUT_FRONTEND_PAUSE", "Square+Options"},
        {"Start", nullptr, "INPUT_FRONTEND_PAUSE", "Start"},
        {"Menu", nullptr, "INPUT_FRONTEND_PAUSE", "Menu"},
        {"Share", nullptr, "INPUT_FRONTEND_SELECT", "Share"},
        {"View + Back", nullptr, nullptr, nullptr},  // one button by two names: refused
        {"L2 + R2", "INPUT_FRONTEND_LT", "INPUT_FRONTEND_RT", "L2+R2"},
        {"L3 + R3", "INPUT_FRONTEND_LS", "INPUT_FRONTEND_RS", "L3+R3"},
        {"DPadUp+DPadLeft", "INPUT_FRONTEND_UP", "INPUT_FRONTEND_LEFT", "DPadUp+DPadLeft"},
        {"DPadRight", nullptr, "INPUT_FRONTEND_RIGHT", "DPadRight"},
        {"input_frontend_down + INPUT_LOOK_BEHIND", "INPUT_FRONTEND_DOWN", "INPUT_LOOK_BEHIND",
         "INPUT_FRONTEND_DOWN+INPUT_LOOK_BEHIND"},
        {"", nullptr, nullptr, ""},
        {"   ", nullptr, nullptr, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        std::string problem;
        const std::optional<ButtonCombination> read = ParseButtonCombination(test.text, problem);
        if (test.shown == nullptr) {
            EXPECT_FALSE(read.has_value());
            continue;
        }
        ASSERT_TRUE(read.has_value()) << problem;
        EXPECT_EQ(read->IsSet(), test.pressed != nullptr);
        EXPECT_EQ(read->held.control == nullptr ? "" : read->held.control,
                  std::string(test.held == nullptr ? "" : test.held));
        EXPECT_EQ(read->pressed.control == nullptr ? "" : read->pressed.control,
                  std::string(test.pressed == nullptr ? "" : test.pressed));
        EXPECT_EQ(ButtonCombinationName(*read), test.shown);
        std::string again;
        const std::optional<ButtonCombination> reread =
            ParseButtonCombination(ButtonCombinationName(*read), again);
        ASSERT_TRUE(reread.has_value());
        EXPECT_TRUE(SameControls(*reread, *read));
    }
}

// Each bad value is named in the log with its line, and the combination in force stays.
TEST(ButtonNamesTest, BadCombinationsKeepTheOneInForceAndSayWhy) {
    struct Case {
        const char* value;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"DPadDown + RS + A",
         "more than two controls (one held, then one pressed: as DPadDown + RS)"},
        {"INPUT_FRONTEND_DOWNN",
         "\"INPUT_FRONTEND_DOWNN\" is no pad button (A, B, X, Y, LB, RT, DPadDown, ...) or "
         "control of the game's that Brimmaloch knows"},
        {"DPad Down + RS",
         "\"DPad Down\" is no pad button (A, B, X, Y, LB, RT, DPadDown, ...) or control of the "
         "game's that Brimmaloch knows"},
        {"F9",
         "\"F9\" is no pad button (A, B, X, Y, LB, RT, DPadDown, ...) or control of the "
         "game's that Brimmaloch knows"},
        {"LB +", "a + with no control on one side"},
        {"+ RS", "a + with no control on one side"},
        {"RS + R3", "the same control twice"},
    };
    Settings inForce;
    std::string problem;
    inForce.toggleButtons = *ParseButtonCombination("LB + Y", problem);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value);
        const SettingsRead read =
            ParseSettings(std::string("[General]\n\nToggleButtons = ") + test.value, inForce);
        EXPECT_EQ(ButtonCombinationName(read.settings.toggleButtons), "LB+Y");
        EXPECT_EQ(Problems(read), Lines{"settings problem: line 3: [General] ToggleButtons = \"" +
                                        std::string(test.value) + "\": " + test.problem +
                                        "; the value in force stays"});
    }
}

// Two actions given one combination: the first in the file keeps it, whatever names it has. A
// control the plugin answers itself is kept with a warning; the pads' own names never warn.
TEST(ButtonNamesTest, ClashesAreNamedWithTheirLines) {
    struct Case {
        const char* text;
        const char* toggle;
        const char* reload;
        const char* record;
        Lines problems;
    };
    const std::vector<Case> cases = {
        {"[Record]\nRecordButtons = DPadDown + RS\n[General]\nToggleButtons = DPadDown + R3\n",
         "",
         "",
         "DPadDown+RS",
         {"settings problem: line 4: [General] ToggleButtons = \"DPadDown+R3\": DPadDown+R3 is "
          "already the RecordButtons (line 2); ignored, no ToggleButtons"}},
        {"[General]\nToggleButtons = LB + INPUT_HORSE_STOP\nReloadButtons = LB + A\n",
         "LB+INPUT_HORSE_STOP",
         "LB+A",
         "",
         {"settings problem: line 2: [General] ToggleButtons = \"LB+INPUT_HORSE_STOP\": "
          "INPUT_HORSE_STOP is also the horse's stop (a whoa line), which Brimmaloch answers: "
          "pressing it also speaks; kept"}},
        {"[General]\nToggleButtons = DPadDown + RS\nReloadButtons = DPadDown + LS\n[Record]\n"
         "RecordButtons = L1 + Cross\n",
         "DPadDown+RS",
         "DPadDown+LS",
         "L1+Cross",
         {}},
        // The same controls the other way round are another combination.
        {"[General]\nToggleButtons = DPadDown + RS\nReloadButtons = RS + DPadDown\n",
         "DPadDown+RS",
         "RS+DPadDown",
         "",
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        const SettingsRead read = ParseSettings(test.text, Settings{});
        EXPECT_EQ(ButtonCombinationName(read.settings.toggleButtons), test.toggle);
        EXPECT_EQ(ButtonCombinationName(read.settings.reloadButtons), test.reload);
        EXPECT_EQ(ButtonCombinationName(read.settings.recordButtons), test.record);
        EXPECT_EQ(Problems(read), test.problems);
    }
}

// The log names a combination only when one is set; Sadie off with a ToggleButtons can be
// switched on, so the advice for a missing ToggleKey stays away.
TEST(ButtonNamesTest, TheLogNamesTheCombinationsSet) {
    const SettingsRead read = ParseSettings(
        "[General]\nEnabled = false\nToggleButtons = DPadDown + RS\n[Record]\nRecordButtons = "
        "LB + X\n",
        Settings{});
    EXPECT_EQ(Problems(read), Lines{});
    EXPECT_EQ(DescribeSettings(read.settings),
              (Lines{"[General] Enabled=false ToggleKey= ReloadKey= ToggleButtons=DPadDown+RS "
                     "OffVoice=arthur",
                     "[Voice] Riding=true Greetings=true Reactions=true LockOnPrompts=true "
                     "QuietGameVoice=true",
                     "[Log] File=true Trace=false",
                     "[Record] Enabled=false RecordKey= RecordButtons=LB+X MaxMegabytes=64"}));
}

using expected::CardCalls;
using expected::Concat;
using expected::WithoutResults;

// The calls that ask one combination: its pressed control, then, pressed, its held one.
// One control alone is asked for its press; a combination asks for its first control held and,
// only while it is, for its last pressed.
Lines PressCalls(const std::string& pressed, int pressedAnswer) {
    return {expected::HashCall(pressed), "DisabledControlPressedThisFrame(0, hash(\"" + pressed +
                                             "\")) -> " + std::to_string(pressedAnswer)};
}
Lines AskCalls(const std::string& held, int heldAnswer, const std::string& pressed = "",
               int pressedAnswer = 0) {
    Lines calls = {expected::HashCall(held), "DisabledControlHeld(0, hash(\"" + held + "\")) -> " +
                                                 std::to_string(heldAnswer)};
    return heldAnswer == 0 ? calls : Concat(calls, PressCalls(pressed, pressedAnswer));
}

Lines LogLinesStartingWith(const sim::Simulator& game, const std::string& start) {
    Lines found;
    for (const std::string& line : game.PluginLog()) {
        if (line.rfind(start, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

constexpr const char* kRs = "INPUT_FRONTEND_RS";
constexpr const char* kDown = "INPUT_FRONTEND_DOWN";

// Holding the first control and pressing the last switches Sadie off and on, with the toggle
// key's card and effect; the last alone does nothing. While she is off, the frames ask the game
// for the combination alone. The key and the combination in one frame toggle once.
TEST(ButtonCombinationLoopTest, TheToggleCombinationSwitchesSadieAsTheKeyDoes) {
    sim::SimulatorOptions options;
    options.settingsText = "[General]\nToggleKey = F9\nToggleButtons = DPadDown + RS\n";
    sim::Simulator game(options);
    game.RunFrames(2);
    EXPECT_EQ(game.world.CallsOfFrame(2), Concat(AskCalls(kDown, 0), expected::IdleFrameCalls()));

    game.world.state.controlsPressed = {kRs};
    game.RunFrame();
    EXPECT_EQ(game.world.CallsOfFrame(3), Concat(AskCalls(kDown, 0), expected::IdleFrameCalls()));

    game.world.state.controlsHeld = {kDown};
    game.RunFrame();
    game.RunFrame();
    EXPECT_EQ(game.world.CallsOfFrame(4),
              Concat(AskCalls(kDown, 1, kRs, 0), expected::IdleFrameCalls()))
        << "held alone";

    game.world.state.controlsPressed = {kRs};
    game.RunFrame();
    EXPECT_EQ(WithoutResults(game.world.CallsOfFrame(6)),
              WithoutResults(Concat(Concat(AskCalls(kDown, 1, kRs, 1), CardCalls("Sadie off")),
                                    {"GetPlayerPed()", "SetAmbientVoiceName(1, \"arthur\")"})));
    game.RunFrames(2);
    EXPECT_EQ(game.world.CallsOfFrame(7), AskCalls(kDown, 1, kRs, 0))
        << "Sadie off: the combination alone";

    game.world.state.controlsPressed = {kRs};
    game.RunFrame();
    EXPECT_EQ(WithoutResults(game.world.CallsOfFrame(9)),
              WithoutResults(Concat(Concat(AskCalls(kDown, 1, kRs, 1), CardCalls("Sadie on")),
                                    expected::IdleFrameCalls())));

    // F9 and the combination in one frame: one toggle, told as the key's.
    game.SendKeyMessage(0x78, 0, 0, 0);
    game.SendKeyMessage(0x78, 0, 1, 1);
    game.world.state.controlsPressed = {kRs};
    game.RunFrame();
    EXPECT_EQ(WithoutResults(game.world.CallsOfFrame(10)),
              WithoutResults(Concat(Concat(AskCalls(kDown, 1, kRs, 1), CardCalls("Sadie off")),
                                    {"GetPlayerPed()", "SetAmbientVoiceName(1, \"arthur\")"})));
    EXPECT_EQ(
        LogLinesStartingWith(game, "toggle "),
        (Lines{"toggle buttons: Sadie off", "toggle buttons: Sadie on", "toggle key: Sadie off"}));
    EXPECT_TRUE(game.world.AllTrace().empty());
}

// Each action asks its own combination, in the order toggle, reload, record; the reload reads
// the file again as its key does.
TEST(ButtonCombinationLoopTest, EachActionAsksItsCombinationInTurn) {
    sim::SimulatorOptions options;
    options.settingsText =
        "[General]\nToggleButtons = DPadDown + RS\nReloadButtons = LB + Y\n[Record]\n"
        "RecordButtons = Start\n";
    sim::Simulator game(options);
    game.RunFrames(2);
    EXPECT_EQ(game.world.CallsOfFrame(2),
              Concat(Concat(Concat(AskCalls(kDown, 0), AskCalls("INPUT_FRONTEND_LB", 0)),
                            PressCalls("INPUT_FRONTEND_PAUSE", 0)),
                     expected::IdleFrameCalls()));
    game.world.state.controlsHeld = {"INPUT_FRONTEND_LB"};
    game.world.state.controlsPressed = {"INPUT_FRONTEND_Y"};
    game.RunFrame();
    EXPECT_EQ(WithoutResults(game.world.CallsOfFrame(3)),
              WithoutResults(Concat(
                  Concat(Concat(Concat(AskCalls(kDown, 0),
                                       AskCalls("INPUT_FRONTEND_LB", 1, "INPUT_FRONTEND_Y", 1)),
                                PressCalls("INPUT_FRONTEND_PAUSE", 0)),
                         CardCalls("settings reloaded")),
                  expected::IdleFrameCalls())));
    EXPECT_EQ(LogLinesStartingWith(game, "reload "),
              Lines{"reload buttons: reading the settings again"});
}

// A button alone that ends another action's combination: with the combination's first button
// held it is that combination's press (as Ctrl+F7 is not F7), and the action of the button alone
// waits for a press without it. The game is asked as ever.
TEST(ButtonCombinationLoopTest, AButtonAloneThatEndsAnotherCombinationIsThatCombinations) {
    constexpr const char* kLb = "INPUT_FRONTEND_LB";
    constexpr const char* kY = "INPUT_FRONTEND_Y";
    struct Case {
        bool lbHeld;
        Lines answer;  // the press's calls after the asks
        Lines log;
    };
    const Case cases[] = {
        {true,
         Concat(CardCalls("settings reloaded"), expected::IdleFrameCalls()),
         {"reload buttons: reading the settings again"}},
        {false,
         Concat(CardCalls("Sadie off"), {"GetPlayerPed()", "SetAmbientVoiceName(1, \"arthur\")"}),
         {"toggle buttons: Sadie off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lbHeld);
        sim::SimulatorOptions options;
        options.settingsText = "[General]\nToggleButtons = Y\nReloadButtons = LB + Y\n";
        sim::Simulator game(options);
        game.RunFrames(2);
        if (c.lbHeld) {
            game.world.state.controlsHeld = {kLb};
        }
        game.world.state.controlsPressed = {kY};
        game.RunFrame();
        EXPECT_EQ(WithoutResults(game.world.CallsOfFrame(3)),
                  WithoutResults(
                      Concat(Concat(PressCalls(kY, 1), AskCalls(kLb, c.lbHeld, kY, 1)), c.answer)));
        Lines log = LogLinesStartingWith(game, "toggle ");
        log = Concat(log, LogLinesStartingWith(game, "reload "));
        EXPECT_EQ(log, c.log);
    }
}

// The record combination starts a recording and stops it, with the record key's cards, and the
// log says which stopped it.
TEST(ButtonCombinationLoopTest, TheRecordCombinationStartsAndStopsARecording) {
    sim::SimulatorOptions options;
    options.settingsText = "[Record]\nRecordButtons = Start\n";
    sim::Simulator game(options);
    game.RunFrames(2);
    for (const int frame : {3, 4, 5}) {
        if (frame != 4) {
            game.world.state.controlsPressed = {"INPUT_FRONTEND_PAUSE"};
        }
        game.RunFrame();
    }
    game.Detach();
    Lines cards;
    for (const sim::ShownCard& card : game.world.Cards()) {
        cards.push_back(std::to_string(card.frame) + " " + card.text);
    }
    EXPECT_EQ(cards, (Lines{"1 by Quillith", "3 recording", "5 recording stopped"}));
    ASSERT_EQ(game.Folder().recordings.size(), 1U);
    const Lines stopped = LogLinesStartingWith(game, "record buttons: recording stopped: ");
    ASSERT_EQ(stopped.size(), 1U);
    EXPECT_NE(stopped[0].find(" keeps 2 frames"), std::string::npos) << stopped[0];
}

}  // namespace
