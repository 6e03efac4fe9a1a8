// A session recorded in the simulated game replays: the plugin makes the same calls, gets the
// same answers and prints the same trace; where it makes another call, the replay says where, as
// an expectation failure does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/record/recorder.h"
#include "game/record/recording_writer.h"
#include "plugin/recorded_session.h"
#include "sim/host/simulator.h"
#include "sim/replay/recording_reader.h"
#include "sim/replay/replay.h"
#include "sim/scenario/scenario.h"
#include "sim/scenario/scenario_run.h"
#include "tests/expected_calls.h"

namespace {

struct Played {
    std::vector<std::vector<std::string>> calls;  // per frame
    std::vector<std::vector<std::string>> trace;
    std::vector<std::string> recordings;
};

Played PlayRecorded(const std::string& scenarioFile, bool record) {
    const sim::Scenario scenario =
        sim::LoadScenarioFile(std::string(BRIMMALOCH_SCENARIO_DIR) + "/" + scenarioFile);
    Played played;
    sim::ScenarioRun run = sim::StartRun(scenario, 1);
    {
        sim::SimulatorOptions options;
        if (record) {
            options.settingsText = "[Record]\nEnabled = true\n";
        }
        sim::Simulator game(options);
        sim::PlayRun(run, game.Core(), {[&](const sim::PlayedFrame& frame) {
                         played.calls.push_back(frame.world.CallsOfFrame(frame.number));
                         played.trace.push_back(frame.output.trace);
                     }});
        game.Detach();
        played.recordings = game.Folder().recordings;
    }
    return played;
}

Played Replay(const std::string& recording, std::optional<sim::ReplayDivergence>& divergence) {
    sim::RecordingReader reader(recording, "session.bmrec");
    Played played;
    sim::Simulator game;
    divergence = sim::PlayReplay(reader, game.Core(), nullptr, {[&](const sim::PlayedFrame& frame) {
                                     played.calls.push_back(frame.world.CallsOfFrame(frame.number));
                                     played.trace.push_back(frame.output.trace);
                                 }});
    return played;
}

class ReplayTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ReplayTest, ARecordedScenarioReplaysWithTheSameCallsAndTrace) {
    const Played unrecorded = PlayRecorded(GetParam(), false);
    const Played recorded = PlayRecorded(GetParam(), true);
    EXPECT_TRUE(unrecorded.recordings.empty());
    // Recording only watches.
    EXPECT_EQ(recorded.calls, unrecorded.calls);
    EXPECT_EQ(recorded.trace, unrecorded.trace);
    ASSERT_EQ(recorded.recordings.size(), 1U);

    std::optional<sim::ReplayDivergence> divergence;
    const Played replayed = Replay(recorded.recordings[0], divergence);
    ASSERT_FALSE(divergence) << divergence->message;
    EXPECT_EQ(replayed.calls, recorded.calls);
    EXPECT_EQ(replayed.trace, recorded.trace);
}

INSTANTIATE_TEST_SUITE_P(BundledScenarios, ReplayTest,
                         ::testing::Values("camp.json", "lock_on.json", "market_day.json",
                                           "ride.json", "showcase.json"));

TEST(ReplayDivergenceTest, NamesTheFirstCallThatDiffersFromTheRecording) {
    // A recording whose first call is not the plugin's: the start-up's first text handle.
    recording::RecordingWriter writer;
    ASSERT_TRUE(recording::StartRecording(writer, recording::RecordingStart{}));
    recording::BeginCall(writer, 0xFA925AC00EB830B9);
    recording::AddValueArg(writer, 10);
    recording::AddTextArg(writer, "LITERAL_STRING");
    recording::AddTextArg(writer, "Brimmaloch");
    recording::EndCall(writer, 0x77);
    recording::BeginCall(writer, 0xFA925AC00EB830B9);
    recording::AddValueArg(writer, 10);
    recording::AddTextArg(writer, "LITERAL_STRING");
    recording::AddTextArg(writer, "by Someone Else");
    recording::EndCall(writer, 0x78);
    recording::EndFrame(writer);
    recording::StopRecording(writer, recording::EndReason::Unloaded);
    const std::string bytes(reinterpret_cast<const char*>(recording::PendingBytes(writer)),
                            recording::PendingSize(writer));

    std::optional<sim::ReplayDivergence> divergence;
    Replay(bytes, divergence);
    ASSERT_TRUE(divergence);
    EXPECT_EQ(divergence->frame, 1);
    EXPECT_EQ(divergence->message,
              "session.bmrec: frame 1, call 2\n"
              "  expected: MakeVarString(10, \"LITERAL_STRING\", \"by Someone Else\")\n"
              "  actual:   MakeVarString(10, \"LITERAL_STRING\", \"by Quillith\")");
}

// A disk that fills up stops the recording with a log line; a folder that takes no new file (a
// read-only game folder) leaves the game unrecorded with another. The game goes on either way.
TEST(RecorderTest, ADiskThatCannotTakeTheRecordingStopsItWithALogLineAndTheGameGoesOn) {
    struct Case {
        const char* name;
        sim::RecordingDisk disk;
        const char* logLine;
        std::size_t files;  // each empty
    };
    sim::RecordingDisk full;
    full.room = 1000;  // the header and the start, hardly more
    sim::RecordingDisk readOnly;
    readOnly.refusesNewFiles = true;
    const Case cases[] = {
        {"full", full, "recording stopped: the file cannot be written (is the disk full?)", 1},
        {"read-only", readOnly,
         "no recording: Brimmaloch-recordings beside the .asi cannot take a new file", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sim::Scenario scenario =
            sim::ParseScenario(R"({"frames": [], "lastFrame": 7000})", "idle.json");
        sim::ScenarioRun run = sim::StartRun(scenario, 1);
        sim::SimulatorOptions options;
        options.settingsText = "[Record]\nEnabled = true\n";
        options.recordingDisk = c.disk;
        sim::Simulator game(options);
        std::size_t callsAtTheEnd = 0;
        sim::PlayRun(run, game.Core(), {[&](const sim::PlayedFrame& frame) {
                         if (frame.number == 7000) {
                             callsAtTheEnd = frame.world.CallsOfFrame(frame.number).size();
                         }
                     }});
        EXPECT_EQ(callsAtTheEnd, expected::kIdleFrameCallCount) << "the frames go on as ever";
        EXPECT_FALSE(recorderActive);
        EXPECT_EQ(std::count(game.PluginLog().begin(), game.PluginLog().end(), c.logLine), 1);
        ASSERT_EQ(game.Folder().recordings.size(), c.files);
        for (const std::string& file : game.Folder().recordings) {
            EXPECT_TRUE(file.empty());
        }
    }
}

// Dutch greeted at frame 10 (his first stage), the record key (F8) at frame 40, Dutch greeted
// again at frame 60 (his second), the toggle key (F9) twice while recording, the reload key (F10)
// at frame 80 after greetings were switched off in the file, Dutch greeted at frame 85.
constexpr const char* kRecordKeyScenario = R"({
  "peds": {"101": {"name": "Dutch", "model": "CS_dutch"}},
  "frames": [
    {"frame": 1, "state": {"clock": "20:15", "nearby": ["Dutch"]}},
    {"frame": 10, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}},
    {"frame": 40, "inputs": {"keys": [{"key": 119}, {"key": 119, "up": true}]}},
    {"frame": 60, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}},
    {"frame": 70, "inputs": {"keys": [{"key": 120}, {"key": 120, "up": true}]}},
    {"frame": 75, "inputs": {"keys": [{"key": 120}, {"key": 120, "up": true}]}},
    {"frame": 80, "inputs": {"keys": [{"key": 121}, {"key": 121, "up": true}]}},
    {"frame": 85, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}}
  ],
  "lastFrame": 90
})";

TEST(ReplayRecordKeyTest, ARecordingStartedByItsKeyInTheMiddleOfAGameReplaysFromThere) {
    const sim::Scenario scenario = sim::ParseScenario(kRecordKeyScenario, "record_key.json");
    Played played;
    sim::ScenarioRun run = sim::StartRun(scenario, 1);
    {
        sim::SimulatorOptions options;
        const std::string settings =
            "[General]\nToggleKey = F9\nReloadKey = F10\n[Record]\nRecordKey = F8\n";
        options.settingsText = settings;
        sim::Simulator game(options);
        sim::PlayRun(run, game.Core(), {[&](const sim::PlayedFrame& frame) {
                         played.calls.push_back(frame.world.CallsOfFrame(frame.number));
                         played.trace.push_back(frame.output.trace);
                         if (frame.number == 79) {
                             game.Folder().settingsText = settings + "[Voice]\nGreetings = false\n";
                         }
                     }});
        game.Detach();
        played.recordings = game.Folder().recordings;
        EXPECT_EQ(std::count(game.PluginLog().begin(), game.PluginLog().end(),
                             "recording the session into Brimmaloch-recordings beside the .asi"),
                  1);
    }
    ASSERT_EQ(played.recordings.size(), 1U);
    sim::RecordingReader reader(played.recordings[0], "keyed.bmrec");
    EXPECT_TRUE(reader.Start().startedByKey);
    ASSERT_EQ(reader.Start().peds.size(), 1U);
    EXPECT_EQ(reader.Start().peds[0].ped, 101) << "Dutch's record, from his first greeting";

    std::optional<sim::ReplayDivergence> divergence;
    const Played replayed = Replay(played.recordings[0], divergence);
    ASSERT_FALSE(divergence) << divergence->message;
    // From the key's frame on, after its title card (made before the recording began).
    ASSERT_EQ(replayed.calls.size(), played.calls.size() - 39);
    std::vector<std::vector<std::string>> fromKey(played.calls.begin() + 39, played.calls.end());
    ASSERT_GE(fromKey[0].size(), 3U);
    EXPECT_EQ(fromKey[0][2].rfind("ShowTitleCard(", 0), 0U) << fromKey[0][2];
    fromKey[0].erase(fromKey[0].begin(), fromKey[0].begin() + 3);
    EXPECT_EQ(replayed.calls, fromKey);
    EXPECT_EQ(replayed.trace,
              std::vector<std::vector<std::string>>(played.trace.begin() + 39, played.trace.end()));
    // The reload took the changed file: Dutch's last greeting goes unanswered, in the replay too.
    const auto speaks = [](const std::vector<std::string>& trace) {
        return std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
            return line.rfind("VoiceLine ", 0) == 0;
        });
    };
    EXPECT_TRUE(speaks(played.trace[59]));
    EXPECT_FALSE(speaks(played.trace[84]));
    // Dutch's second stage is answered in the replay too, from the recorded record.
    bool greeted = false;
    for (const std::vector<std::string>& trace : replayed.trace) {
        for (const std::string& line : trace) {
            greeted = greeted || line.rfind("VoiceLine GREET_DUTCH", 0) == 0;
        }
    }
    EXPECT_TRUE(greeted);
}

// The game re-creates its script threads after frame 30 (a story load): the host starts the
// plugin's script again from the top, and the recording goes on across it. Dutch is greeted
// before and after, his second stage from the record the restart keeps.
TEST(ReplayRestartTest, AScriptStartedAgainInTheGameStartsAgainInTheReplay) {
    const sim::Scenario scenario = sim::ParseScenario(R"({
      "peds": {"101": {"name": "Dutch", "model": "CS_dutch"}},
      "frames": [
        {"frame": 1, "state": {"clock": "20:15", "nearby": ["Dutch"]}},
        {"frame": 10, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}},
        {"frame": 40, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}}
      ],
      "lastFrame": 50
    })",
                                                      "story_load.json");
    constexpr int kRestartAfter = 30;
    Played played;
    sim::ScenarioRun run = sim::StartRun(scenario, 1);
    {
        sim::SimulatorOptions options;
        options.settingsText = "[Record]\nEnabled = true\n";
        sim::Simulator game(options);
        sim::PlayRun(run, game.Core(), {[&](const sim::PlayedFrame& frame) {
                         played.calls.push_back(frame.world.CallsOfFrame(frame.number));
                         played.trace.push_back(frame.output.trace);
                         if (frame.number == kRestartAfter) {
                             game.Core().RestartScript();
                         }
                     }});
        game.Detach();
        played.recordings = game.Folder().recordings;
    }
    ASSERT_EQ(played.recordings.size(), 1U);
    // The restarted script begins its frame with the start-up, as at the first frame.
    const std::vector<std::string>& restarted = played.calls[kRestartAfter];
    ASSERT_FALSE(restarted.empty());
    EXPECT_EQ(restarted.front().rfind(expected::StartupOpening(), 0), 0U) << restarted.front();
    sim::RecordingReader reader(played.recordings[0], "story_load.bmrec");
    sim::RecordedFrame frame;
    while (reader.NextFrame(frame) && frame.number <= kRestartAfter) {
    }
    ASSERT_EQ(frame.number, kRestartAfter + 1);
    ASSERT_FALSE(frame.events.empty());
    EXPECT_EQ(frame.events.front().kind, recording::FrameOp::ScriptStart);

    std::optional<sim::ReplayDivergence> divergence;
    const Played replayed = Replay(played.recordings[0], divergence);
    ASSERT_FALSE(divergence) << divergence->message;
    EXPECT_EQ(replayed.calls, played.calls);
    EXPECT_EQ(replayed.trace, played.trace);
    const auto greets = [](const std::vector<std::string>& trace) {
        return std::count_if(trace.begin(), trace.end(), [](const std::string& line) {
            return line.rfind("VoiceLine GREET_DUTCH", 0) == 0;
        });
    };
    EXPECT_EQ(greets(replayed.trace[9]) + greets(replayed.trace[39]), 2);
}

// The player stops a recording with its key: the recording ends in that frame, after the key, and
// the replay with it, whether the recording began at the script's start or by the same key.
TEST(ReplayRecordKeyTest, ARecordingStoppedByItsKeyReplaysToItsEnd) {
    struct Case {
        const char* settings;
        const char* keys;  // the record key's frames
    };
    const Case cases[] = {
        {"[Record]\nEnabled = true\nRecordKey = F8\n", "[20]"},
        {"[Record]\nRecordKey = F8\n", "[10, 20]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        std::string frames;
        const std::string keys = c.keys;
        for (const int frame : {10, 20}) {
            if (keys.find(std::to_string(frame)) != std::string::npos) {
                frames += std::string(frames.empty() ? "" : ",") +
                          "{\"frame\": " + std::to_string(frame) +
                          R"(, "inputs": {"keys": [{"key": 119}, {"key": 119, "up": true}]}})";
            }
        }
        const sim::Scenario scenario = sim::ParseScenario(
            R"({"frames": [)" + frames + R"(], "lastFrame": 30})", "stopped.json");
        sim::ScenarioRun run = sim::StartRun(scenario, 1);
        std::vector<std::string> recordings;
        {
            sim::SimulatorOptions options;
            options.settingsText = c.settings;
            sim::Simulator game(options);
            sim::PlayRun(run, game.Core());
            game.Detach();
            recordings = game.Folder().recordings;
        }
        ASSERT_EQ(recordings.size(), 1U);
        std::optional<sim::ReplayDivergence> divergence;
        const Played replayed = Replay(recordings[0], divergence);
        ASSERT_FALSE(divergence) << divergence->message;
        ASSERT_FALSE(replayed.trace.empty());
    }
}

// A replay names the plugin that made the recording when it is not the one that plays it.
TEST(ReplayVersionTest, WarnsOnlyWhenTheRecordingNamesAnotherPluginVersion) {
    struct Case {
        std::string recorded;
        std::optional<std::string> warning;
    };
    const std::vector<Case> cases = {
        {PlayedPluginVersion(), std::nullopt},
        {"", std::nullopt},  // not the plugin's: made by a tool or a test
        {"0.9.1", "old.bmrec was recorded by Brimmaloch 0.9.1; this is Brimmaloch " +
                      std::string(PlayedPluginVersion()) + ", whose calls may differ"},
    };
    for (const Case& c : cases) {
        recording::RecordingWriter writer;
        recording::RecordingStart start;
        start.pluginVersion = c.recorded.c_str();
        ASSERT_TRUE(recording::StartRecording(writer, start));
        const sim::RecordingReader reader(
            std::string(reinterpret_cast<const char*>(recording::PendingBytes(writer)),
                        recording::PendingSize(writer)),
            "old.bmrec");
        EXPECT_EQ(sim::PluginVersionWarning(reader), c.warning) << c.recorded;
    }
}

}  // namespace
