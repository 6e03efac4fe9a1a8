// The simulated game's answers to the plugin's files: a disk that stalls, as a player's game
// folder may be on a slow or busy drive. (A full disk and a read-only folder: replay_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sim/answers/scenario_answers.h"
#include "sim/world/world.h"

namespace {

TEST(RecordingDiskTest, EachWriteToAStallingDiskHoldsTheProcessBack) {
    sim::World world;
    world.BeginFrame();
    sim::ScenarioAnswers answers;
    answers.folder.disk.stallNanos = 250'000'000;  // a quarter of a second a write
    const int64_t before = answers.ReadClock(world);
    const uint32_t ticksBefore = answers.ReadTickCount(world);
    RecordingFileStatus status;
    ASSERT_TRUE(answers.CreateRecordingFile(status));
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(answers.AppendRecordingFile(bytes, sizeof bytes, status));
    ASSERT_TRUE(answers.AppendRecordingFile(bytes, sizeof bytes, status));
    EXPECT_EQ(answers.ReadClock(world) - before, 500'000'000);
    EXPECT_EQ(answers.ReadTickCount(world) - ticksBefore, 500U);
    EXPECT_EQ(answers.folder.recordings.front(), std::string("\x01\x02\x03\x01\x02\x03", 6));
}

}  // namespace
