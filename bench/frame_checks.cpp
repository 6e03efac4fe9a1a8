// The counts behind the benchmarks, checked without any timing: what an idle frame asks of the
// game must be exactly the floor, with no allocation; a busy frame plays its lines without any
// allocation either. They run against the benchmarks' own host, as the benchmarks do.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "behaviour/main_loop.h"
#include "behaviour/session_recording.h"
#include "bench/alloc_counter.h"
#include "bench/bench_host.h"
#include "bench/busy_world.h"
#include "bench/discarded_trace.h"
#include "bench/frames.h"
#include "bench/idle_floor.h"
#include "game/frame_wait.h"
#include "plugin/button_names.h"
#include "plugin/pad_buttons.h"
#include "tests/expected_calls.h"

namespace {

constexpr int kCheckedFrames = 100;

// An idle frame after the first: the native calls and allocations of kCheckedFrames frames.
class IdleFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        bench::SetNativeAnswer(nullptr);
        bench::ResetClock(bench::kClockStepNanos);
        RunFrame(state, sample);
    }

    // Notes the shapes of the calls `issueFloor` makes, hash and argument count, as the floor.
    void NoteFloor(void (*issueFloor)()) {
        bench::StartNotingShapes();
        issueFloor();
        bench::StopNotingShapes();
        floorCount = bench::NotedShapeCount();
        for (std::size_t index = 0; index < floorCount; ++index) {
            floorShapes[index] = bench::NotedShapes()[index];
        }
    }

    // The calls noted last are the floor's, in its order.
    void ExpectNotedCallsAreTheFloors() const {
        ASSERT_EQ(bench::NotedShapeCount(), floorCount);
        for (std::size_t index = 0; index < floorCount; ++index) {
            const bench::NativeShape& frame = bench::NotedShapes()[index];
            ASSERT_EQ(frame.hash, floorShapes[index].hash) << "call " << index;
            ASSERT_EQ(frame.argCount, floorShapes[index].argCount) << "call " << index;
        }
    }

    FrameState state;
    FrameSample sample;
    static bench::NativeShape floorShapes[bench::kShapeCapacity];
    std::size_t floorCount = 0;
};

bench::NativeShape IdleFrameTest::floorShapes[bench::kShapeCapacity];

TEST_F(IdleFrameTest, MakesAsManyNativeCallsAsTheTestsExpectAndAllocatesNothing) {
    const uint64_t natives = bench::NativeCallCount();
    const uint64_t allocations = bench::AllocationCount();
    for (int frame = 0; frame < kCheckedFrames; ++frame) {
        bench::RunIdlePass(state, sample);
    }
    const uint64_t frameAllocations = bench::AllocationCount() - allocations;
    const uint64_t nativesPerFrame = (bench::NativeCallCount() - natives) / kCheckedFrames;
    EXPECT_EQ(nativesPerFrame, expected::kIdleFrameCallCount);
    EXPECT_EQ(frameAllocations, 0U);
}

// The floor the benchmarks compare an idle frame with makes the frame's calls, hash and argument
// count, in the frame's order.
TEST_F(IdleFrameTest, MakesTheFloorsNativeCalls) {
    NoteFloor(bench::IssueIdleFrameNatives);
    bench::StartNotingShapes();
    RunFrame(state, sample);
    bench::StopNotingShapes();
    ExpectNotedCallsAreTheFloors();
}

// With a combination set and the pad at rest, the frame makes its floor's calls: the
// combination's held control asked, then the idle frame's, with nothing allocated.
TEST_F(IdleFrameTest, WithButtonsMakesItsFloorsNativeCallsWithoutAllocating) {
    std::string problem;
    ArmButtonCombinations(*ParseButtonCombination(bench::kIdleToggleButtons, problem), {}, {});
    NoteFloor(bench::IssueIdleFrameWithButtonsNatives);
    const uint64_t allocations = bench::AllocationCount();
    bench::StartNotingShapes();
    bench::RunIdlePass(state, sample);
    bench::StopNotingShapes();
    EXPECT_EQ(bench::AllocationCount() - allocations, 0U);
    ResetButtonCombinations();
    ExpectNotedCallsAreTheFloors();
}

// Several lines each busy frame (the reactions, the riding commands and the prompt all speak),
// without any allocation.
TEST(BusyFrameTest, PlaysLinesWithoutAllocating) {
    const bench::DiscardedTrace discarded;
    FrameState state;
    FrameSample sample;
    bench::StartBusyFrames(state, sample);
    const bench::BusyTally before = bench::ReadBusyTally();
    for (int frame = 0; frame < kCheckedFrames; ++frame) {
        RunFrame(state, sample);
    }
    const bench::BusyTally after = bench::ReadBusyTally();
    bench::LeaveBusyWorld();
    EXPECT_GE(after.linesPlayed - before.linesPlayed, 4ULL * kCheckedFrames);
    EXPECT_EQ(after.allocations - before.allocations, 0U);
}

// Ten seconds of recorded idle frames at 60 a second: ten writes, one a second, each of the
// second's frames from the recorder's fixed memory, and not one allocation.
TEST(IdleFrameRecordingTest, WritesOnceASecondWithoutAllocating) {
    bench::SetNativeAnswer(nullptr);
    bench::ResetClock(bench::kRecordedClockStepNanos);
    recordSettings.enabled = true;
    FrameState state;
    FrameSample sample;
    ASSERT_TRUE(StartRecordingSession(state, false));
    const uint64_t writes = bench::RecordingWriteCount();
    const uint64_t bytes = bench::RecordingBytesWritten();
    const uint64_t allocations = bench::AllocationCount();
    for (int frame = 0; frame < 600; ++frame) {
        bench::RunIdlePass(state, sample);
        WaitForNextFrame();
    }
    const uint64_t frameAllocations = bench::AllocationCount() - allocations;
    EXPECT_TRUE(recorderActive);
    EXPECT_EQ(bench::RecordingWriteCount() - writes, 10U);
    EXPECT_GT(bench::RecordingBytesWritten() - bytes, 600U) << "every frame reached the file";
    EXPECT_EQ(frameAllocations, 0U);
    StopSessionRecording(recording::EndReason::Unloaded);
    recordSettings = RecordSettings{};
    bench::ResetClock(bench::kClockStepNanos);
}

}  // namespace
