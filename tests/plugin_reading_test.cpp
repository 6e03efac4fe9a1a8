// What the transcript and the timeline read back of the plugin's doings from a played run: which
// key a title card answered, whether Sadie was off, and which stops cut the game's speech.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "behaviour/voice_switch_rows.h"
#include "plugin/recorded_session.h"
#include "sim/command/plugin_reading.h"
#include "sim/host/simulator.h"
#include "sim/run/scenario_run.h"
#include "sim/scenario/scenario.h"
#include "tests/sim_command.h"

namespace {

// One frame as the reading told it, beside the stops the world saw and the lines said.
struct Followed {
    sim::PluginFrame plugin;
    std::vector<sim::SpeechStop> stops;
    size_t lines = 0;
};

// Plays the scenario under `settings` and follows every frame; `between` runs after a frame,
// before the next one (to change the file a reload reads).
std::map<int, Followed> Follow(
    const std::string& text, const std::string& settings,
    const std::function<void(int frame, sim::Simulator& game)>& between = {}) {
    const sim::Scenario scenario = sim::ParseScenario(text, "reading.json");
    sim::ScenarioRun run = sim::StartRun(scenario, 1);
    run.putStartState = StartRecordedSession;
    sim::SimulatorOptions options;
    options.settingsText = settings;
    sim::Simulator game(options);
    game.world.recordCalls = false;
    sim::PluginReading reading(sim::RunSettings(settings));
    std::map<int, Followed> frames;
    sim::PlayRun(run, game.Core(), {[&](const sim::PlayedFrame& frame) {
                     Followed& followed = frames[frame.number];
                     followed.plugin = reading.Follow(scenario, frame.world, frame.number);
                     followed.stops = frame.world.SpeechStops();
                     followed.lines = frame.output.spoken.size();
                     if (between) {
                         between(frame.number, game);
                     }
                 }});
    return frames;
}

// The file changes while the game runs, and the reload key reads it, alone or with the toggle
// key, pressed by the frame's keyboard messages or by name (as an import writes them): the card
// says whether the file was read and where Sadie is, and the views follow it. A key is told by
// its modifiers too: Ctrl+F9 is not F9. A run that goes on from a recording the record key
// began with Sadie toggled off starts with her off, by the toggle and not by the settings.
TEST(PluginReadingTest, AReloadsCardSaysWhetherTheFileWasReadAndWhereSadieIs) {
    const std::string keys = "[General]\nToggleKey = F9\nReloadKey = F10\n";
    const std::string ctrlKeys = "[General]\nToggleKey = F9\nReloadKey = Ctrl+F9\n";
    const std::string utf16("[\0V\0o\0i\0c\0e\0]\0\r\0\n\0", 18);
    const std::string reloadKey =
        R"("keys": [{"key": 121}, {"key": 121, "wasDown": true, "up": true}])";
    const std::string bothKeys = R"("keys": [{"key": 121}, {"key": 120}, {"key": 121, "wasDown":
        true, "up": true}, {"key": 120, "wasDown": true, "up": true}])";
    const std::string ctrlF9 = R"("keys": [{"key": 17}, {"key": 120}, {"key": 120, "wasDown":
        true, "up": true}, {"key": 17, "wasDown": true, "up": true}])";
    struct Case {
        const char* name;
        std::string bindings;  // the settings at the start, and the file's first lines
        std::string file;      // as the reload finds it
        std::string inputs;
        std::string answer;
        bool offAfter;  // and by the file's Enabled = false, when the toggle was not pressed
        bool startedOff = false;  // by the record key's start state, from the first frame
    };
    const std::vector<Case> cases = {
        {"unchanged", keys, keys, reloadKey, "reload key: settings reloaded", false},
        {"Enabled switched off", keys, keys + "Enabled = false\n", reloadKey,
         "reload key: settings reloaded, Sadie off", true},
        {"Enabled as it was", keys, keys + "Enabled = true\n", reloadKey,
         "reload key: settings reloaded", false},
        {"UTF-16", keys, utf16, reloadKey, "reload key: settings not reloaded, see Brimmaloch.log",
         false},
        // Both keys: the reload first, then the toggle from where it left her.
        {"Enabled switched off, and the toggle", keys, keys + "Enabled = false\n", bothKeys,
         "reload and toggle keys: settings reloaded, Sadie on", false},
        {"unchanged, and the toggle", keys, keys, bothKeys,
         "reload and toggle keys: settings reloaded, Sadie off", true},
        {"UTF-16, and the toggle", keys, utf16, bothKeys,
         "reload and toggle keys: settings not reloaded, see Brimmaloch.log; Sadie off", true},
        {"Enabled switched off, by name", keys, keys + "Enabled = false\n",
         R"("keyPresses": ["F10"])", "reload key: settings reloaded, Sadie off", true},
        {"Enabled switched off, and the toggle, by name", keys, keys + "Enabled = false\n",
         R"("keyPresses": ["F10", "F9"])", "reload and toggle keys: settings reloaded, Sadie on",
         false},
        {"Ctrl+F9 beside F9: Enabled switched off", ctrlKeys, ctrlKeys + "Enabled = false\n",
         ctrlF9, "reload key: settings reloaded, Sadie off", true},
        {"Ctrl+F9 beside F9, by name", ctrlKeys, ctrlKeys + "Enabled = false\n",
         R"("keyPresses": ["Ctrl+F9"])", "reload key: settings reloaded, Sadie off", true},
        {"Ctrl+F9 and F9", ctrlKeys, ctrlKeys + "Enabled = false\n",
         R"("keyPresses": ["Ctrl+F9", "F9"])",
         "reload and toggle keys: settings reloaded, Sadie on", false},
        {"started off by the record key", keys, keys, reloadKey, "reload key: settings reloaded",
         true, true},
        {"started off by the record key, and the toggle", keys, keys, bothKeys,
         "reload and toggle keys: settings reloaded, Sadie on", false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string startState =
            test.startedOff ? R"("startState": {"byKey": true, "values": {"sadieOn": 0}}, )" : "";
        const std::map<int, Followed> frames =
            Follow(R"({"lastFrame": 8, )" + startState + R"("frames": [{"frame": 5, "inputs": {)" +
                       test.inputs + "}}]}",
                   test.bindings, [&test](int frame, sim::Simulator& game) {
                       if (frame == 3) {
                           game.world.state.settingsFile =
                               sim::SettingsFile{SettingsFileRead::Read, test.file};
                       }
                   });
        EXPECT_EQ(frames.at(4).plugin.sadieOff, test.startedOff);
        EXPECT_EQ(frames.at(4).plugin.unsaidBecause, test.startedOff
                                                         ? std::vector<std::string>{"Sadie is off"}
                                                         : std::vector<std::string>{});
        EXPECT_EQ(frames.at(5).plugin.keyAnswers, std::vector<std::string>{test.answer});
        EXPECT_EQ(frames.at(5).plugin.sadieOff, test.offAfter);
        EXPECT_EQ(frames.at(8).plugin.sadieOff, test.offAfter);
        const bool byToggle = test.startedOff || test.answer.find("toggle") != std::string::npos;
        EXPECT_EQ(frames.at(8).plugin.unsaidBecause,
                  !test.offAfter ? std::vector<std::string>{}
                  : byToggle     ? std::vector<std::string>{"Sadie is off"}
                                 : std::vector<std::string>{"[General] Enabled = false"});
    }
}

// The scenario's game folder gets a new Brimmaloch.ini at frame 3 and the reload key reads it at
// frame 5: from then on the views read the plugin under the file it read, as the plugin plays;
// a file it could not use leaves the settings as they were.
TEST(PluginReadingTest, AReloadIsToldUnderTheFileItRead) {
    const std::string keys = "[General]\nReloadKey = F10\n";
    const std::string greetingsOff = R"([General]\nReloadKey = F10\n[Voice]\nGreetings = false\n)";
    struct Case {
        const char* name;
        std::string file;  // the frame's "settings", as JSON
        std::string answer;
        bool greetingSaid;
    };
    const std::vector<Case> cases = {
        {"greetings off", "\"" + greetingsOff + "\"", "reload key: settings reloaded", false},
        {"greetings off, in a file too large",
         "\"" + greetingsOff + std::string(70 * 1024, ';') + "\"",
         "reload key: settings not reloaded, see Brimmaloch.log", true},
        {"unreadable", R"({"read": "unreadable"})",
         "reload key: settings not reloaded, see Brimmaloch.log", true},
        {"gone: the defaults", R"({"read": "missing"})", "reload key: settings reloaded", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::map<int, Followed> frames = Follow(
            R"({"lastFrame": 8, "settings": "[General]\nReloadKey = F10\n",
  "peds": {"101": {"name": "Dutch"}}, "frames": [
  {"frame": 1, "state": {"nearby": [101]}},
  {"frame": 2, "inputs": {"events": {"101": ["PlayerGreetedPed"]}}},
  {"frame": 3, "state": {"settings": )" +
                test.file + R"(}},
  {"frame": 5, "inputs": {"keys": [{"key": 121}, {"key": 121, "wasDown": true, "up": true}]}},
  {"frame": 7, "inputs": {"events": {"101": ["PlayerGreetedPed"]}}}]})",
            keys);
        EXPECT_EQ(frames.at(2).lines, 1U);
        EXPECT_TRUE(frames.at(2).plugin.unsaidBecause.empty());
        EXPECT_EQ(frames.at(5).plugin.keyAnswers, std::vector<std::string>{test.answer});
        EXPECT_EQ(frames.at(7).lines, test.greetingSaid ? 1U : 0U);
        EXPECT_EQ(frames.at(7).plugin.unsaidBecause,
                  test.greetingSaid ? std::vector<std::string>{}
                                    : std::vector<std::string>{"[Voice] Greetings = false"});
    }
}

// A cut is a stop of the character's speech while the world had it playing: in a fight the
// plugin cuts the game's ambient and scripted speech, and the stop before each of her own lines
// cuts the scripted speech that plays and nothing when none does. Under QuietGameVoice = false
// the fight is left to the game, but her line still cuts the scripted speech.
TEST(PluginReadingTest, OnlyTheStopsOfTheSpeechPlayingAreCuts) {
    const std::string scenario = R"({"lastFrame": 12, "peds": {"101": {"name": "Dutch"}},
  "frames": [
  {"frame": 1, "state": {"nearby": [101]}},
  {"frame": 2, "inputs": {"events": {"101": ["PlayerGreetedPed"]}}},
  {"frame": 4, "state": {"scriptedSpeech": true}, "inputs": {"events": {"101": ["PlayerGreetedPed"]}}},
  {"frame": 10, "state": {"inCombat": true, "ambientSpeech": true, "scriptedSpeech": true}}]})";
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet);
        const std::map<int, Followed> frames =
            Follow(scenario, quiet ? "" : "[Voice]\nQuietGameVoice = false\n");
        for (const int frame : {2, 4}) {
            SCOPED_TRACE(frame);
            const Followed& followed = frames.at(frame);
            EXPECT_EQ(followed.lines, 1U);
            ASSERT_EQ(followed.stops.size(), 1U);
            EXPECT_TRUE(followed.stops[0].scripted && followed.stops[0].opensLine);
            const std::vector<sim::SpeechStop>& cuts = followed.plugin.cuts;
            ASSERT_EQ(cuts.size(), frame == 4 ? 1U : 0U);
            EXPECT_TRUE(cuts.empty() || (cuts[0].scripted && cuts[0].opensLine));
        }
        const std::vector<sim::SpeechStop>& cuts = frames.at(10).plugin.cuts;
        ASSERT_EQ(cuts.size(), quiet ? 2U : 0U);
        if (quiet) {
            EXPECT_FALSE(cuts[0].scripted);
            EXPECT_TRUE(cuts[1].scripted);
        }
        EXPECT_TRUE(frames.at(11).plugin.cuts.empty()) << "nothing plays any more";
    }
}

// Each [Voice] switch, off, on every bundled scenario and on one with the answers they lack: the
// views name it in every frame where the plugin then says fewer lines than with all on, and in no
// other; a switch that silences answers leaves some line unsaid there, and one that silences none
// leaves none.
TEST(PluginReadingTest, EachVoiceSwitchIsNamedWhereItLeftALineUnsaid) {
    std::vector<std::string> scenarios;
    for (const auto& entry : std::filesystem::directory_iterator(BRIMMALOCH_SCENARIO_DIR)) {
        const std::string path = entry.path().string();
        if (entry.path().extension() == ".json" && path.find(".schema.json") == std::string::npos) {
            scenarios.push_back(simcommand::ReadWhole(path));
        }
    }
    ASSERT_FALSE(scenarios.empty());
    // The answers no bundled scenario gives: a rob and a send-off of a stranger on foot, the
    // excuse after the player defused them, and two bumps, the first drawn to be remarked on.
    scenarios.push_back(R"({"lastFrame": 40,
  "peds": {"101": {"name": "Walker", "model": "A_M_M_ValTownfolk_01", "test331550B2": 1}},
  "frames": [
  {"frame": 1, "state": {"nearby": ["Walker"], "lockOn": "Walker"}},
  {"frame": 10, "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_ROB"]}},
  {"frame": 20, "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_POS"]}},
  {"frame": 30, "inputs": {"events": {"Walker": ["DefusedByPlayer"]}}},
  {"frame": 35, "inputs": {"events": {"Walker": ["Bump"]}, "draws": [{"bound": 8, "value": 1}]}},
  {"frame": 38, "inputs": {"events": {"Walker": ["Bump"]}, "draws": [{"bound": 8, "value": 3}]}}]})");
    for (const VoiceSwitchRow& row : kVoiceSwitches) {
        SCOPED_TRACE(row.key);
        const std::string reason = std::string("[Voice] ") + row.key + " = false";
        size_t unsaid = 0;
        for (const std::string& scenario : scenarios) {
            const std::map<int, Followed> on = Follow(scenario, "");
            const std::map<int, Followed> off =
                Follow(scenario, std::string("[Voice]\n") + row.key + " = false\n");
            for (const auto& [number, frame] : off) {
                SCOPED_TRACE(number);
                const std::vector<std::string>& reasons = frame.plugin.unsaidBecause;
                const bool named =
                    std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
                const size_t said = on.at(number).lines;
                EXPECT_EQ(named, frame.lines < said);
                unsaid += said - std::min(said, frame.lines);
            }
        }
        EXPECT_EQ(unsaid > 0, row.silences[0].trace != nullptr);
    }
}

}  // namespace
