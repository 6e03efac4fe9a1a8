/*
 * Copies the shapes of one busy frame's native calls out of the host's table, then issues them
 * again in the same order through nativeInit, nativePush64 and nativeCall. Until
 * RecordBusyFrameNatives has run, the list is empty and the replay issues nothing.
 */
#include "bench/busy_floor.h"

#include <cstdint>

#include "behaviour/main_loop.h"
#include "bench/bench_host.h"
#include "bench/busy_world.h"
#include "bench/discarded_trace.h"
#include "game/host.h"

namespace {

bench::NativeShape busyShapes[bench::kShapeCapacity];
std::size_t busyShapeCount = 0;

}  // namespace

namespace bench {

void RecordBusyFrameNatives() {
    if (busyShapeCount != 0) {
        return;
    }
    const DiscardedTrace discarded;
    FrameState state;
    FrameSample sample;
    StartBusyFrames(state, sample);
    // Noting begins after the two set-up frames, so the table holds the calls of the third frame
    // alone.
    StartNotingShapes();
    RunFrame(state, sample);
    StopNotingShapes();
    LeaveBusyWorld();
    busyShapeCount = NotedShapeCount();
    for (std::size_t index = 0; index < busyShapeCount; ++index) {
        busyShapes[index] = NotedShapes()[index];
    }
}

void IssueBusyFrameNatives() {
    for (std::size_t index = 0; index < busyShapeCount; ++index) {
        nativeInit(busyShapes[index].hash);
        for (int arg = 0; arg < busyShapes[index].argCount; ++arg) {
            nativePush64(0);
        }
        nativeCall();
    }
}

std::size_t BusyFrameNativeCount() {
    return busyShapeCount;
}

}  // namespace bench
