// brimmaloch-sim run --ini: a scenario played under a settings file, as a modder tries one out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sim_command.h"

namespace {

using simcommand::Result;
using simcommand::SimCommandTest;

// The scratch folder of brimmaloch-sim's tests, for the runs under a settings file.
class SimSettingsTest : public SimCommandTest {};

std::string ShippedSettings() {
    return simcommand::Quoted(std::string(BRIMMALOCH_SCENARIO_DIR) + "/../docs/Brimmaloch.ini");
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
// in the background, and F9 alone still toggles.
TEST_F(SimSettingsTest, ABoundKeyStillTogglesAfterALostCtrlRelease) {
    const std::string scenario = Write("lost.json", R"({
  "frames": [
    {"frame": 2, "inputs": {"keys": [{"key": 17}, {"key": 17, "wasDown": true, "up": true,
                                                  "lost": true}]}},
    {"frame": 3, "inputs": {"keys": [{"key": 120}, {"key": 120, "wasDown": true, "up": true}]}},
    {"frame": 4}]})");
    const std::string settings = Write("Brimmaloch.ini", "[General]\nToggleKey = F9\n");
    const Result run = Sim("run " + scenario + " --seed 1 --calls --ini " + settings);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(SadieOffCard(3)), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[frame 4] call"), std::string::npos) << "Sadie is off in frame 4";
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

}  // namespace
