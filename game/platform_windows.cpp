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

// The bound is the simulated device's: it checks a scenario's forced draws against it.
uint32_t ReadRandomDevice(uint32_t /*drawBound*/) {
#if defined(__GLIBCXX__)
    // MinGW's libstdc++ would take the processor's RDRAND instruction by default. rand_s from
    // msvcrt.dll is the system's own source, the one MSVC's random device reads, and unlike an
    // instruction it is a call that a test host can answer, for a reproducible run.
    std::random_device device("rand_s");
#else
    std::random_device device;
#endif
    return device();
}

uint32_t ReadTickCount() {
    return GetTickCount();
}

void ReleaseConsole() {
    FreeConsole();
}
