// What the plugin takes from the process it lives in, besides the script host: the monotonic
// clock, the nondeterministic random source, the Windows tick count and the console.
//
// In the game these are the operating system's (platform_windows.cpp); the simulator answers them
// from its world, so that a run is reproducible.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/record/recorder.h"

// The steady clock (on Windows the performance counter) in nanoseconds since its own origin.
int64_t ReadSteadyClockNanos();
// One 32-bit value from the system's random device, read to seed a draw below `drawBound` (from 0
// to drawBound - 1). The game's device has no use for the bound; a simulated one checks the draws
// a scenario forces against it, and shows each draw with its bound and result.
uint32_t ReadRandomDevice(uint32_t drawBound);
// Milliseconds since the system started (GetTickCount).
uint32_t ReadTickCount();
// Detach the process from its console, if it has one (FreeConsole).
void ReleaseConsole();

// Recording files (game/record/recorder.h): a new Brimmaloch-recordings/<date>_<time>.bmrec beside
// the plugin, never one that exists already, written a batch of chunks at a time. False when the
// file cannot be made, or a write fails (a full disk).
bool CreateRecordingFile();
bool AppendRecordingFile(const uint8_t* bytes, std::size_t size);
void CloseRecordingFile();

// What the plugin's services read: the platform's answers, kept by the recorder while it runs.
inline int64_t SteadyClockNanos() {
    const int64_t nanos = ReadSteadyClockNanos();
    if (recorderActive) {
        RecordClockReading(nanos);
    }
    return nanos;
}
inline uint32_t RandomDeviceValue(uint32_t drawBound) {
    const uint32_t value = ReadRandomDevice(drawBound);
    if (recorderActive) {
        RecordRandomValue(drawBound, value);
    }
    return value;
}
