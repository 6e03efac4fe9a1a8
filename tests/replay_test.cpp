// A session recorded in the simulated game replays: the plugin makes the same calls, gets the
// same answers and prints the same trace; where it makes another call, the replay says where, as
// an expectation failure does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/record/recorder.h"
#include "game/record/recording_writer.h"
#include "sim/host/simulator.h"
#include "sim/replay/recording_reader.h"
#include "sim/replay/replay.h"
#include "sim/scenario/scenario.h"
#include "sim/scenario/scenario_run.h"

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
        played.recordings = game.world.recordingFiles;
    }
    return played;
}

Played Replay(const std::string& recording, std::optional<sim::ReplayDivergence>& divergence) {
    sim::RecordingReader reader(recording, "session.bmrec");
    Played played;
    sim::Simulator game;
    sim::Replayer replayer(reader, game);
    while (replayer.RunFrame()) {
        const int number = replayer.FrameNumber();
        game.Core().Collect();
        played.calls.push_back(game.world.CallsOfFrame(number));
        played.trace.push_back(game.world.TraceOfFrame(number));
        game.world.ClearLog();
    }
    divergence = replayer.Divergence();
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

}  // namespace
