// The process around the plugin, in the game: the steady clock (the performance counter), the
// system's random device, the tick count and the console.
#include <windows.h>

#include <chrono>
#include <random>

#include "game/platform.h"

int64_t ReadSteadyClockNanos() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

uint32_t ReadRandomDevice() {
    std::random_device device;
    return device();
}

uint32_t ReadTickCount() { return GetTickCount(); }

void ReleaseConsole() { FreeConsole(); }
