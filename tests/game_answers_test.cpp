// The simulated game's answers to the plugin's files: a recordings' folder that takes no new file
// and a disk that stalls, as a player's game folder may be read-only or on a slow drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/record/recorder.h"
#include "sim/host/game_answers.h"
#include "sim/host/simulator.h"
#include "sim/scenario/scenario.h"
#include "sim/scenario/scenario_run.h"
#include "tests/expected_calls.h"

namespace {

TEST(RecordingDiskTest, AFolderThatTakesNoNewFileLeavesTheGameUnrecorded) {
    const sim::Scenario scenario =
        sim::ParseScenario(R"({"frames": [], "lastFrame": 20})", "idle.json");
    sim::ScenarioRun run = sim::StartRun(scenario, 1);
    sim::SimulatorOptions options;
    options.settingsText = "[Record]\nEnabled = true\n";
    options.recordingDisk.refusesNewFiles = true;
    sim::Simulator game(options);
    std::size_t callsAtTheEnd = 0;
    sim::PlayRun(run, game.Core(), {[&](const sim::PlayedFrame& frame) {
                     callsAtTheEnd = frame.world.CallsOfFrame(frame.number).size();
                 }});
    EXPECT_EQ(callsAtTheEnd, expected::kIdleFrameCallCount) << "the frames go on as ever";
    EXPECT_FALSE(recorderActive);
    EXPECT_TRUE(game.Folder().recordings.empty());
    EXPECT_EQ(std::count(game.PluginLog().begin(), game.PluginLog().end(),
                         "no recording: Brimmaloch-recordings beside the .asi cannot take a new "
                         "file"),
              1);
}

TEST(RecordingDiskTest, EachWriteToAStallingDiskHoldsTheProcessBack) {
    sim::World world;
    world.BeginFrame();
    sim::ScenarioAnswers answers;
    answers.folder.disk.stallNanos = 250'000'000;  // a quarter of a second a write
    const int64_t before = answers.ReadClock(world);
    const uint32_t ticksBefore = answers.ReadTickCount(world);
    ASSERT_TRUE(answers.CreateRecordingFile());
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(answers.AppendRecordingFile(bytes, sizeof bytes));
    ASSERT_TRUE(answers.AppendRecordingFile(bytes, sizeof bytes));
    EXPECT_EQ(answers.ReadClock(world) - before, 500'000'000);
    EXPECT_EQ(answers.ReadTickCount(world) - ticksBefore, 500U);
    EXPECT_EQ(answers.folder.recordings.front(), std::string("\x01\x02\x03\x01\x02\x03", 6));
}

}  // namespace
