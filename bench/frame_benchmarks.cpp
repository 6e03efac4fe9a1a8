// What a frame of the plugin costs on top of what it must ask the game.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "behaviour/main_loop.h"
#include "behaviour/ped_info.h"
#include "behaviour/session_recording.h"
#include "bench/alloc_counter.h"
#include "bench/bench_host.h"
#include "bench/busy_floor.h"
#include "bench/busy_world.h"
#include "bench/discarded_trace.h"
#include "bench/frames.h"
#include "bench/idle_floor.h"
#include "catalogue/catalogue.h"
#include "game/frame_wait.h"
#include "game/platform.h"
#include "game/record/recorder.h"
#include "plugin/button_names.h"
#include "plugin/pad_buttons.h"
#include "speech/playback.h"
#include "speech/random.h"

namespace {

using Clock = std::chrono::steady_clock;

// The calls a frame must make, issued without the plugin, and the nanoseconds per frame of the
// floor benchmark's latest run; a frame divides its own time by them.
struct Floor {
    void (*issueNatives)();
    double nanosPerFrame = 0.0;
};

Floor idleFloor{bench::IssueIdleFrameNatives};
Floor buttonsFloor{bench::IssueIdleFrameWithButtonsNatives};
Floor busyFloor{bench::IssueBusyFrameNatives};

// Counts what a benchmark's timed loop asked of the game and of the heap, and its wall time.
struct LoopTally {
    uint64_t nativesAtStart = bench::NativeCallCount();
    uint64_t allocationsAtStart = bench::AllocationCount();
    Clock::time_point startedAt = Clock::now();

    // Adds the per-iteration counters; returns the loop's nanoseconds per iteration.
    double Report(benchmark::State& state, const char* perWhat) const {
        const double nanos =
            std::chrono::duration<double, std::nano>(Clock::now() - startedAt).count();
        const auto natives = static_cast<double>(bench::NativeCallCount() - nativesAtStart);
        const auto allocations = static_cast<double>(bench::AllocationCount() - allocationsAtStart);
        state.counters[std::string("natives/") + perWhat] =
            benchmark::Counter(natives, benchmark::Counter::kAvgIterations);
        state.counters[std::string("allocs/") + perWhat] =
            benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
        return state.iterations() == 0 ? 0.0 : nanos / static_cast<double>(state.iterations());
    }
};

void TimeFloor(benchmark::State& state, Floor& floor) {
    bench::SetNativeAnswer(nullptr);
    const LoopTally tally;
    for (auto _ : state) {
        floor.issueNatives();
    }
    floor.nanosPerFrame = tally.Report(state, "frame");
}

void IdleFrameFloor(benchmark::State& state) {
    TimeFloor(state, idleFloor);
}

template <typename Frame>
double NanosPerFrame(int frames, Frame frame) {
    const Clock::time_point start = Clock::now();
    for (int index = 0; index < frames; ++index) {
        frame();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / frames;
}

// The same ratio from alternating short rounds of floor and idle frames, the fastest round of
// each: a busy machine slows both alike, so this one holds when the two benchmarks' times drift.
// Measured once per run; it costs about a tenth of a second.
template <typename FloorCalls, typename Frame>
double PairedFloorRatio(double& ratio, FloorCalls floorFrame, Frame frame) {
    if (ratio == 0.0) {
        constexpr int kRounds = 30;
        constexpr int kFramesPerRound = 300;
        double fastestFloor = 0.0;
        double fastestIdle = 0.0;
        for (int round = 0; round < kRounds; ++round) {
            const double floor = NanosPerFrame(kFramesPerRound, floorFrame);
            const double idle = NanosPerFrame(kFramesPerRound, frame);
            fastestFloor = round == 0 || floor < fastestFloor ? floor : fastestFloor;
            fastestIdle = round == 0 || idle < fastestIdle ? idle : fastestIdle;
        }
        ratio = fastestIdle / fastestFloor;
    }
    return ratio;
}

// x_floor: the frame's time over its floor's. Run on its own (a filter without the floor), the
// frame times the floor itself.
double FloorRatio(double nanosPerFrame, Floor& floor) {
    if (floor.nanosPerFrame == 0.0) {
        floor.nanosPerFrame = NanosPerFrame(20000, floor.issueNatives);
    }
    return nanosPerFrame / floor.nanosPerFrame;
}

// The idle frames after the first against `floor`; pairedRatio is the benchmark's own.
void TimeIdleFrame(benchmark::State& state, Floor& floor, double& pairedRatio) {
    bench::SetNativeAnswer(nullptr);
    bench::ResetClock(bench::kClockStepNanos);
    FrameState frameState;
    FrameSample sample;
    RunFrame(frameState, sample);
    const LoopTally tally;
    for (auto _ : state) {
        bench::RunIdlePass(frameState, sample);
    }
    const double nanosPerFrame = tally.Report(state, "frame");
    state.counters["x_floor"] = FloorRatio(nanosPerFrame, floor);
    state.counters["x_floor_paired"] = PairedFloorRatio(
        pairedRatio, floor.issueNatives, [&] { bench::RunIdlePass(frameState, sample); });
}

void IdleFrame(benchmark::State& state) {
    static double pairedRatio = 0.0;
    TimeIdleFrame(state, idleFloor, pairedRatio);
}

void IdleFrameWithButtonsFloor(benchmark::State& state) {
    TimeFloor(state, buttonsFloor);
}

// The idle frame with ToggleButtons set and the pad at rest: the combination's held control
// asked before the frame.
void IdleFrameWithButtons(benchmark::State& state) {
    std::string problem;
    const ButtonCombination toggle = *ParseButtonCombination(bench::kIdleToggleButtons, problem);
    ArmButtonCombinations(toggle, {}, {});
    static double pairedRatio = 0.0;
    TimeIdleFrame(state, buttonsFloor, pairedRatio);
    ResetButtonCombinations();
}

// The idle frame while the session is recorded: its calls copied into the recorder's buffer, the
// frame closed at its end, and the second's frames written once a second (every 60 frames).
void IdleFrameRecording(benchmark::State& state) {
    bench::SetNativeAnswer(nullptr);
    bench::ResetClock(bench::kRecordedClockStepNanos);
    recordSettings.enabled = true;
    recordSettings.maxMegabytes = 1024;
    FrameState frameState;
    FrameSample sample;
    StartRecordingSession(frameState, false);
    const auto frame = [&] {
        bench::RunIdlePass(frameState, sample);
        WaitForNextFrame();
    };
    frame();
    const uint64_t bytesBefore = bench::RecordingBytesWritten();
    const uint64_t writesBefore = bench::RecordingWriteCount();
    const LoopTally tally;
    for (auto _ : state) {
        frame();
    }
    const uint64_t bytes = bench::RecordingBytesWritten() - bytesBefore;
    const uint64_t writes = bench::RecordingWriteCount() - writesBefore;
    const double nanosPerFrame = tally.Report(state, "frame");
    const bool recorded = recorderActive;
    state.counters["x_floor"] = FloorRatio(nanosPerFrame, idleFloor);
    static double pairedRatio = 0.0;
    state.counters["x_floor_paired"] = PairedFloorRatio(pairedRatio, idleFloor.issueNatives, frame);
    state.counters["bytes/frame"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    state.counters["writes/frame"] =
        benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
    StopSessionRecording(recording::EndReason::Unloaded);
    recordSettings = RecordSettings{};
    bench::ResetClock(bench::kClockStepNanos);
    if (!recorded) {
        state.SkipWithError("the recording stopped before the benchmark ended");
    }
}

void BusyFrameFloor(benchmark::State& state) {
    bench::RecordBusyFrameNatives();
    TimeFloor(state, busyFloor);
}

void BusyFrame(benchmark::State& state) {
    // Before the busy frames: recording runs busy frames of its own.
    bench::RecordBusyFrameNatives();
    const bench::DiscardedTrace discarded;
    FrameState frameState;
    FrameSample sample;
    bench::StartBusyFrames(frameState, sample);
    const bench::BusyTally before = bench::ReadBusyTally();
    const uint64_t drawsBefore = bench::RandomDeviceReadCount();
    const LoopTally tally;
    for (auto _ : state) {
        RunFrame(frameState, sample);
    }
    // Before the report, whose counters allocate.
    const bench::BusyTally after = bench::ReadBusyTally();
    const uint64_t draws = bench::RandomDeviceReadCount() - drawsBefore;
    const double nanosPerFrame = tally.Report(state, "frame");
    bench::LeaveBusyWorld();
    state.counters["lines/frame"] =
        benchmark::Counter(static_cast<double>(after.linesPlayed - before.linesPlayed),
                           benchmark::Counter::kAvgIterations);
    state.counters["draws/frame"] =
        benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
    state.counters["x_floor"] = FloorRatio(nanosPerFrame, busyFloor);
}

// The largest category list, read in place.
void PlayRandomLineOfAngryLines(benchmark::State& state) {
    BuildCatalogue();
    const bench::DiscardedTrace discarded;
    bench::SetNativeAnswer(nullptr);
    PlayRandomLine(angryLines);
    const LoopTally tally;
    for (auto _ : state) {
        PlayRandomLine(angryLines);
    }
    tally.Report(state, "line");
    state.counters["entries"] = static_cast<double>(angryLines.size());
}

// One draw as the behaviour makes it: a freshly seeded mt19937 sequence and the uniform
// distribution.
void FreshGeneratorDraw(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawBelow(37));
    }
}

// The same draw with a freshly seeded std::mt19937, which seeds and twists its whole state first.
void FreshStdGeneratorDraw(benchmark::State& state) {
    for (auto _ : state) {
        std::mt19937 generator(ReadRandomDevice(37));
        std::uniform_int_distribution<uint32_t> distribution(0, 36);
        benchmark::DoNotOptimize(distribution(generator));
    }
}

// The worst lookup: the ped met last, found at the end of the scan.
void FindOrAddPedInfoOfLastPed(benchmark::State& state) {
    const auto records = static_cast<int32_t>(state.range(0));
    pedInfos.clear();
    for (int32_t ped = 1; ped <= records; ++ped) {
        FindOrAddPedInfo(ped);
    }
    const LoopTally tally;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindOrAddPedInfo(records));
    }
    tally.Report(state, "lookup");
    pedInfos.clear();
    pedInfos.shrink_to_fit();
}

}  // namespace

namespace bench {

void RegisterFrameBenchmarks() {
    benchmark::RegisterBenchmark("IdleFrameFloor", IdleFrameFloor);
    benchmark::RegisterBenchmark("IdleFrame", IdleFrame);
    benchmark::RegisterBenchmark("IdleFrameWithButtonsFloor", IdleFrameWithButtonsFloor);
    benchmark::RegisterBenchmark("IdleFrameWithButtons", IdleFrameWithButtons);
    benchmark::RegisterBenchmark("IdleFrameRecording", IdleFrameRecording);
    benchmark::RegisterBenchmark("BusyFrameFloor", BusyFrameFloor);
    benchmark::RegisterBenchmark("BusyFrame", BusyFrame);
    benchmark::RegisterBenchmark("PlayRandomLine/angryLines", PlayRandomLineOfAngryLines);
    benchmark::RegisterBenchmark("DrawBelowStd/37", FreshStdGeneratorDraw);
    benchmark::RegisterBenchmark("DrawBelow/37", FreshGeneratorDraw);
    benchmark::RegisterBenchmark("FindOrAddPedInfo/records", FindOrAddPedInfoOfLastPed)
        ->Arg(1000)
        ->Arg(10000);
}

}  // namespace bench
