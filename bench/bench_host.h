// The game as the benchmarks see it: a host that answers every native with 0 unless a world is
// installed, counts native calls, and can note the shape (hash, argument count) of each call.
//
// It stands where the script host and the game stand in the real process, so that a benchmark
// measures the plugin's own work and the cost of the native-call protocol, nothing of a game.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

constexpr int kMaxNativeArgs = 8;

// The native call being assembled: its hash and the argument slots pushed so far.
struct PendingNative {
    uint64_t hash = 0;
    int argCount = 0;
    uint64_t args[kMaxNativeArgs] = {};
};

// Answers a native call with its 64-bit result slot. May write through pointer arguments, as the
// game does (the nearby-peds block, the target's entity slot).
using NativeAnswer = uint64_t (*)(const PendingNative& call);

// Installs a world that answers natives; nullptr answers everything with 0.
void SetNativeAnswer(NativeAnswer answer);

// Native calls made since the program started.
uint64_t NativeCallCount();

// Readings of the random device since the program started: one per freshly seeded generator.
uint64_t RandomDeviceReadCount();
// Bytes of recordings written to the (discarded) file so far, and the writes that took them.
uint64_t RecordingBytesWritten();
uint64_t RecordingWriteCount();

// Sets the clock back to its start (1000 s, long after any "never" time point of 0). Each reading
// moves it on by `stepNanos`.
void ResetClock(int64_t stepNanos);

// The shape of one native call as the game receives it.
struct NativeShape {
    uint64_t hash;
    int argCount;
};

// While on, each native call's shape is noted in a fixed table (no allocation) of this capacity.
constexpr std::size_t kShapeCapacity = 4096;
void StartNotingShapes();
void StopNotingShapes();
std::size_t NotedShapeCount();
const NativeShape* NotedShapes();

}  // namespace bench
