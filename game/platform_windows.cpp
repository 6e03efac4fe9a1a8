// The process around the plugin, in the game: the steady clock (the performance counter), the
// system's random device, the tick count and the console.
#include <windows.h>

#include <cstdint>
#include <random>

#include "game/platform.h"

// The performance counter in nanoseconds, converted as MSVC's std::chrono::steady_clock converts
// it: whole seconds, then the remaining counts scaled to nanoseconds, so that the product never
// overflows for any counter value the machine reaches. Read directly rather than through the
// C++ library, whose MinGW builds take the clock from a threads runtime that the game's process
// does not need.
int64_t ReadSteadyClockNanos() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    constexpr int64_t kNanosPerSecond = 1000000000;
    const int64_t perSecond = frequency.QuadPart;
    const int64_t whole = counter.QuadPart / perSecond;
    const int64_t part = counter.QuadPart % perSecond;
    return whole * kNanosPerSecond + part * kNanosPerSecond / perSecond;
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
