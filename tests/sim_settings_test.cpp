// brimmaloch-sim run --ini: a scenario played under a settings file, as a modder tries one out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sim_command.h"

namespace {

using simcommand::Lines;
using simcommand::Result;
using simcommand::SimCommandTest;

// The scratch folder of brimmaloch-sim's tests, for the runs under a settings file.
class SimSettingsTest : public SimCommandTest {};

std::string ShippedSettings() {
    return simcommand::Quoted(std::string(BRIMMALOCH_SOURCE_DIR) + "/docs/Brimmaloch.ini");
}

// The toggle key's card in `frame`, as --calls prints it.
std::string SadieOffCard(int frame) {
    return "[frame " + std::to_string(frame) +
           "] call  ShowTitleCard({1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, \"Brimmaloch\", "
           "\"Sadie off\", 0, 0, 0, 0, 0}, 1, 1)";
}

// The file in the zip sets every key to its default: every bundled scenario plays exactly as
// without one, call for call and line for line, and meets its expectations.
TEST_F(SimSettingsTest, TheShippedSettingsPlayEveryBundledScenarioAsWithoutThem) {
    for (const char* name :
         {"camp.json", "lock_on.json", "market_day.json", "ride.json", "showcase.json"}) {
        SCOPED_TRACE(name);
        const Result without = Sim("run " + Bundled(name) + " --seed 1 --calls");
        const Result with =
            Sim("run " + Bundled(name) + " --seed 1 --calls --ini " + ShippedSettings());
        EXPECT_EQ(without.exitCode, 0) << without.err;
        EXPECT_EQ(with.exitCode, 0) << with.err;
        EXPECT_FALSE(without.out.empty());
        EXPECT_EQ(with.out, without.out);
    }
}

// A scenario's keyboard messages reach the toggle key of the file; the log says so.
TEST_F(SimSettingsTest, KeyboardEntriesReachTheToggleKeyOfTheSettings) {
    const std::string scenario = Write("toggle.json", R"({"peds": {"101": {}},
  "frames": [
    {"frame": 2, "inputs": {"keys": [{"key": 120}, {"key": 120, "wasDown": true, "up": true}]}},
    {"frame": 3, "state": {"nearby": [101]}, "inputs": {"events": {"101": ["PlayerGreetedPed"]}}},
    {"frame": 4}],
  "expect": [{"frame": 3, "spoken": []}]})");
    const std::string settings = Write("Brimmaloch.ini", "[General]\nToggleKey = F9\n");
    const Result off = Sim("run " + scenario + " --seed 1 --calls --ini " + settings + " --log " +
                           simcommand::Quoted(Path("Brimmaloch.log")));
    EXPECT_EQ(off.exitCode, 0) << off.err;
    EXPECT_NE(off.out.find(SadieOffCard(2)), std::string::npos) << off.out;
    EXPECT_EQ(off.out.find("[frame 3] call"), std::string::npos) << "Sadie is off in frame 3";
    const std::string log = simcommand::ReadWhole(Path("Brimmaloch.log"));
    EXPECT_NE(log.find("\ntoggle key: Sadie off\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nunloaded after 4 frames run, 0 lines spoken\n"), std::string::npos)
        << log;

    // Without the file the same keys do nothing, and the greeting is answered.
    const Result on = Sim("run " + scenario + " --seed 1");
    EXPECT_EQ(on.exitCode, 1) << "the greeting is answered without the settings";
}

// A scenario can lose a key's message: Ctrl goes down in the game and comes up while the game is
// in the background, and F9 alone still toggles two seconds on (130 frames), once the handler
// takes the Ctrl it heard no more of as released.
TEST_F(SimSettingsTest, ABoundKeyStillTogglesAfterALostCtrlRelease) {
    const std::string scenario = Write("lost.json", R"({
  "frames": [
    {"frame": 2, "inputs": {"keys": [{"key": 17}, {"key": 17, "wasDown": true, "up": true,
                                                  "lost": true}]}},
    {"frame": 132, "inputs": {"keys": [{"key": 120}, {"key": 120, "wasDown": true, "up": true}]}},
    {"frame": 133}]})");
    const std::string settings = Write("Brimmaloch.ini", "[General]\nToggleKey = F9\n");
    const Result run = Sim("run " + scenario + " --seed 1 --calls --ini " + settings);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(SadieOffCard(132)), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[frame 133] call"), std::string::npos) << "Sadie is off in frame 133";
}

// An --ini that cannot be read, and a --log that would replace a file the run reads, are refused
// before anything is written.
TEST_F(SimSettingsTest, SettingsFilesTheRunCannotUseAreRefused) {
    const std::string settings = Write("Brimmaloch.ini", "[Voice]\nRiding = false\n");
    // A copy: a refusal that failed would write over it.
    const std::string scenario = Write(
        "ride.json", simcommand::ReadWhole(std::string(BRIMMALOCH_SCENARIO_DIR) + "/ride.json"));
    struct Case {
        std::string arguments;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"--ini " + simcommand::Quoted(Path("none.ini")), "--ini"},
        {"--ini " + settings + " --log " + settings, "that is the --ini file"},
        {"--log " + scenario, "that is the scenario file"},
        {"--timeline " + settings + " --ini " + settings, "that is the --ini file"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments);
        const Result result = Sim("run " + scenario + " " + test.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(test.told), std::string::npos) << result.err;
    }
    EXPECT_EQ(simcommand::ReadWhole(Path("Brimmaloch.ini")), "[Voice]\nRiding = false\n");
    EXPECT_FALSE(simcommand::ReadWhole(Path("ride.json")).empty());
}

// A positive prompt on a stranger while the game's own speech keeps playing: the plugin cuts it
// in the quiet window, and cuts it while the stranger is targeted. With QuietGameVoice off it
// makes no stop call, and neither the transcript nor the timeline may show a cut or a window.
TEST_F(SimSettingsTest, TheTranscriptAndTimelineShowOnlyTheCutsThePluginMade) {
    const std::string scenario = Write("quiet.json", R"({"lastFrame": 200,
  "peds": {"201": {"name": "Stranger", "model": "A_M_M_ValTownfolk_01", "testE33F98BD": 1}},
  "frames": [
    {"frame": 1, "state": {"nearby": ["Stranger"], "lockOn": "Stranger", "ambientSpeech": true}},
    {"frame": 100, "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_POS"]}},
    {"frame": 120, "state": {"ambientSpeech": true}}]})");
    struct Case {
        std::string settings;
        bool cuts;
    };
    const std::vector<Case> cases = {
        {"", true},
        {"[Voice]\nQuietGameVoice = true\n", true},
        {"[Voice]\nQuietGameVoice = false\n", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.settings);
        const std::string ini = " --seed 1 --ini " + Write("Brimmaloch.ini", test.settings);
        const Result calls = Sim("run " + scenario + ini + " --calls");
        ASSERT_EQ(calls.exitCode, 0) << calls.err;
        EXPECT_EQ(calls.out.find("call  StopAmbientSpeech(") != std::string::npos, test.cuts);

        const Result transcript = Sim("run " + scenario + ini + " --transcript");
        ASSERT_EQ(transcript.exitCode, 0) << transcript.err;
        const std::vector<std::string> told = Lines(transcript.out);
        ASSERT_EQ(told.size(), 4U) << transcript.out;
        // Frame 100's line opens with a stop of the scripted speech: that is no cut.
        EXPECT_EQ(told[1].find("cut"), std::string::npos) << told[1];
        for (const size_t cut : {0U, 3U}) {
            EXPECT_EQ(told[cut].find(" [the game's own speech is cut]") != std::string::npos,
                      test.cuts)
                << told[cut];
        }

        // The picture is the same whether or not the calls are kept.
        const std::string svg = Path("quiet.svg").string();
        ASSERT_EQ(Sim("run " + scenario + ini + " --timeline " + svg).exitCode, 0);
        const std::string drawn = simcommand::ReadWhole(svg);
        ASSERT_EQ(Sim("run " + scenario + ini + " --calls --timeline " + svg).exitCode, 0);
        EXPECT_EQ(simcommand::ReadWhole(svg), drawn);
        for (const char* title : {"<title>frame 1: the game's ambient speech is cut</title>",
                                  "<title>frame 120: the game's ambient speech is cut</title>",
                                  "<title>quiet window after the prompt in frame 100</title>"}) {
            EXPECT_EQ(drawn.find(title) != std::string::npos, test.cuts) << title;
        }
        EXPECT_EQ(drawn.find("<g class=\"cut\">") != std::string::npos, test.cuts);
    }
}

// The plugin's own keys by their role and their card, the stretches while Sadie is off, and the
// setting that left a line unsaid, in the transcript and in the timeline.
TEST_F(SimSettingsTest, TheKeysAndWhatTheSettingsLeftUnsaidAreShown) {
    const std::string scenario = Write("keys.json", R"({"peds": {"101": {"name": "Dutch"}},
  "frames": [
    {"frame": 1, "state": {"nearby": [101]}},
    {"frame": 2, "inputs": {"keys": [{"key": 120}, {"key": 120, "wasDown": true, "up": true}]}},
    {"frame": 3, "inputs": {"events": {"101": ["PlayerGreetedPed"]}}},
    {"frame": 10, "inputs": {"keys": [{"key": 120}]}},
    {"frame": 11, "inputs": {"keys": [{"key": 121}]}},
    {"frame": 12, "inputs": {"keys": [{"key": 122}]}},
    {"frame": 13, "inputs": {"keys": [{"key": 122}]}},
    {"frame": 20, "inputs": {"events": {"101": ["PlayerGreetedPed"]}}},
    {"frame": 25, "inputs": {"keys": [{"key": 121}, {"key": 120}]}}]})");
    struct Case {
        std::string settings;
        std::vector<std::string> told;  // the transcript from frame 2, draws aside
        std::vector<std::string> titles;
    };
    const std::vector<Case> cases = {
        {"[General]\nToggleKey = F9\nReloadKey = F10\n[Voice]\nGreetings = false\n"
         "[Record]\nRecordKey = F11\n",
         {"frame 2  12:00  key 120 down; key 120 up -> toggle key: Sadie off",
          "frame 3  12:00  Dutch was greeted -> (silent: Sadie is off)",
          "frame 10  12:00  key 120 down -> toggle key: Sadie on",
          "frame 11  12:00  key 121 down -> reload key: settings reloaded",
          "frame 12  12:00  key 122 down -> record key: recording",
          "frame 13  12:00  key 122 down -> record key: recording stopped",
          "frame 20  12:00  Dutch was greeted -> (silent: [Voice] Greetings = false)",
          "frame 25  12:00  key 121 down; key 120 down -> reload and toggle keys: settings "
          "reloaded, Sadie off"},
         {"Sadie is off, frames 2 to 9", "frame 2: toggle key: Sadie off",
          "frame 10: toggle key: Sadie on", "frame 11: reload key: settings reloaded",
          "frame 12: record key: recording", "frame 13: record key: recording stopped",
          "frame 20: unsaid: [Voice] Greetings = false",
          "frame 25: reload and toggle keys: settings reloaded, Sadie off",
          "Sadie is off, frames 25 to 25"}},
        // Off from the start: the keys that are not the plugin's are answered by nothing.
        {"[General]\nEnabled = false\nToggleKey = F9\n",
         {"frame 2  12:00  key 120 down; key 120 up -> toggle key: Sadie on",
          "frame 3  12:00  Dutch was greeted -> GREET_PLAYER_CASUAL #3 SADIE_ADLER",
          "frame 10  12:00  key 120 down -> toggle key: Sadie off",
          "frame 11  12:00  key 121 down -> (silent: Sadie is off)",
          "frame 12  12:00  key 122 down -> (silent: Sadie is off)",
          "frame 13  12:00  key 122 down -> (silent: Sadie is off)",
          "frame 20  12:00  Dutch was greeted -> (silent: Sadie is off)",
          "frame 25  12:00  key 121 down; key 120 down -> toggle key: Sadie on"},
         {"Sadie is off, frames 1 to 1", "frame 1: Sadie off: [General] Enabled = false",
          "frame 2: toggle key: Sadie on", "Sadie is off, frames 10 to 24",
          "frame 25: toggle key: Sadie on"}},
        // Off by the settings and never switched on: each line unsaid names the setting.
        {"[General]\nEnabled = false\n",
         {"frame 2  12:00  key 120 down; key 120 up -> (silent: [General] Enabled = false)",
          "frame 3  12:00  Dutch was greeted -> (silent: [General] Enabled = false)",
          "frame 10  12:00  key 120 down -> (silent: [General] Enabled = false)",
          "frame 11  12:00  key 121 down -> (silent: [General] Enabled = false)",
          "frame 12  12:00  key 122 down -> (silent: [General] Enabled = false)",
          "frame 13  12:00  key 122 down -> (silent: [General] Enabled = false)",
          "frame 20  12:00  Dutch was greeted -> (silent: [General] Enabled = false)",
          "frame 25  12:00  key 121 down; key 120 down -> (silent: [General] Enabled = false)"},
         {"Sadie is off, frames 1 to 25", "frame 1: Sadie off: [General] Enabled = false"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.settings);
        const std::string ini = " --seed 1 --ini " + Write("Brimmaloch.ini", test.settings);
        const Result transcript = Sim("run " + scenario + ini + " --transcript");
        ASSERT_EQ(transcript.exitCode, 0) << transcript.err;
        std::vector<std::string> told;
        for (const std::string& line : Lines(transcript.out)) {
            if (line.rfind("frame 1 ", 0) != 0 && line.find("  draws ") == std::string::npos) {
                told.push_back(line);
            }
        }
        EXPECT_EQ(told, test.told) << transcript.out;

        const std::string svg = Path("keys.svg").string();
        ASSERT_EQ(Sim("run " + scenario + ini + " --timeline " + svg).exitCode, 0);
        const std::string drawn = simcommand::ReadWhole(svg);
        for (const std::string& title : test.titles) {
            EXPECT_NE(drawn.find("<title>" + title + "</title>"), std::string::npos) << title;
        }
    }
}

// A recording keeps the settings its session started with: its replay tells the keys and the
// lines they left unsaid as the run did.
TEST_F(SimSettingsTest, AReplayReadsTheKeysAndSilencesUnderTheRecordedSettings) {
    const std::string scenario = Write("keys.json", R"({"peds": {"101": {"name": "Dutch"}},
  "frames": [
    {"frame": 1, "state": {"nearby": [101]}},
    {"frame": 2, "inputs": {"keys": [{"key": 120}, {"key": 120, "wasDown": true, "up": true}]}},
    {"frame": 10, "inputs": {"keys": [{"key": 120}]}},
    {"frame": 20, "inputs": {"events": {"101": ["PlayerGreetedPed"]}}}]})");
    const std::string ini =
        Write("Brimmaloch.ini", "[General]\nToggleKey = F9\n[Voice]\nGreetings = false\n");
    const std::string recording = simcommand::Quoted(Path("keys.bmrec"));
    ASSERT_EQ(Sim("run " + scenario + " --seed 1 --ini " + ini + " --record " + recording).exitCode,
              0);
    const Result replay = Sim("replay " + recording + " --transcript");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    std::vector<std::string> answers;
    for (const std::string& line : Lines(replay.out)) {
        answers.push_back(line.substr(line.find(" -> ") + 4));
    }
    EXPECT_EQ(answers,
              (std::vector<std::string>{"(silent)", "toggle key: Sadie off", "toggle key: Sadie on",
                                        "(silent: [Voice] Greetings = false)"}))
        << replay.out;
}

}  // namespace
