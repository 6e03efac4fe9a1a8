// The counts behind the benchmarks, checked without any timing: what an idle frame asks of the
// game must be exactly the floor, with no allocation; a busy frame plays its lines without any
// allocation either.
#include <cstdint>
#include <cstdio>

#include "behaviour/main_loop.h"
#include "behaviour/ped_info.h"
#include "bench/alloc_counter.h"
#include "bench/bench_host.h"
#include "bench/busy_world.h"
#include "bench/discarded_trace.h"
#include "bench/frames.h"
#include "bench/idle_floor.h"
#include "catalogue/catalogue.h"
#include "tests/expected_calls.h"

namespace {

constexpr int kCheckedFrames = 100;

bool Expect(bool holds, const char* what, unsigned long long seen) {
    std::printf("%s %s (seen: %llu)\n", holds ? "ok  " : "FAIL", what, seen);
    return holds;
}

// The floor's call shapes, then one idle frame's, compared one by one.
bool IdleFrameAsksWhatTheFloorAsks(FrameState& state, FrameSample& sample) {
    static bench::NativeShape floorShapes[bench::kShapeCapacity];
    bench::StartNotingShapes();
    bench::IssueIdleFrameNatives();
    bench::StopNotingShapes();
    const std::size_t floorCount = bench::NotedShapeCount();
    for (std::size_t index = 0; index < floorCount; ++index) {
        floorShapes[index] = bench::NotedShapes()[index];
    }
    bench::StartNotingShapes();
    RunFrame(state, sample);
    bench::StopNotingShapes();
    bool same = bench::NotedShapeCount() == floorCount;
    std::size_t firstDifference = 0;
    for (; same && firstDifference < floorCount; ++firstDifference) {
        const bench::NativeShape& frame = bench::NotedShapes()[firstDifference];
        same = frame.hash == floorShapes[firstDifference].hash &&
               frame.argCount == floorShapes[firstDifference].argCount;
    }
    return Expect(same, "idle frame makes the floor's native calls, hash and argument count",
                  same ? floorCount : firstDifference);
}

bool CheckIdleFrame() {
    bench::SetNativeAnswer(nullptr);
    bench::ResetClock(bench::kClockStepNanos);
    FrameState state;
    FrameSample sample;
    RunFrame(state, sample);
    const uint64_t natives = bench::NativeCallCount();
    const uint64_t allocations = bench::AllocationCount();
    for (int frame = 0; frame < kCheckedFrames; ++frame) {
        RunFrame(state, sample);
    }
    const uint64_t nativesPerFrame = (bench::NativeCallCount() - natives) / kCheckedFrames;
    const uint64_t frameAllocations = bench::AllocationCount() - allocations;
    // The floor issues the same calls; this checks their number against the one stated for the
    // tests.
    bool passed = Expect(nativesPerFrame == expected::kIdleFrameCallCount,
                         "idle frame: as many native calls as the tests expect", nativesPerFrame);
    passed =
        Expect(frameAllocations == 0, "idle frame: no heap allocation", frameAllocations) && passed;
    return IdleFrameAsksWhatTheFloorAsks(state, sample) && passed;
}

bool CheckBusyFrame() {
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
    const uint64_t lines = after.linesPlayed - before.linesPlayed;
    const uint64_t allocations = after.allocations - before.allocations;
    // Several lines each frame: the reactions, the riding commands and the prompt all speak.
    bool passed = Expect(lines >= 4ULL * kCheckedFrames, "busy frame: lines are played", lines);
    return Expect(allocations == 0, "busy frame: no heap allocation", allocations) && passed;
}

}  // namespace

namespace bench {

int CheckFrames() {
    const bool idle = CheckIdleFrame();
    const bool busy = CheckBusyFrame();
    return idle && busy ? 0 : 1;
}

}  // namespace bench
