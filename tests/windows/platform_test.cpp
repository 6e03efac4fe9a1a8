// The plugin's platform on Windows (game/platform_windows.cpp, linked in here as in the .asi):
// the steady clock from the performance counter, converted as MSVC's steady_clock converts it,
// and the random device as one call of msvcrt's rand_s per draw. The counter, its frequency and
// rand_s are answered through this program's own import table, as the stand-in host answers the
// .asi's; the real clock and random device are read too.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/platform.h"
#include "sim/host/standin/import_patch.h"

namespace {

LONGLONG counterNow = 0;
LONGLONG counterFrequency = 1;
std::vector<unsigned int> randSValues;
size_t randSCalls = 0;

BOOL WINAPI CounterNow(LARGE_INTEGER* count) {
    count->QuadPart = counterNow;
    return TRUE;
}
BOOL WINAPI CounterFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = counterFrequency;
    return TRUE;
}
int __cdecl NextRandS(unsigned int* value) {
    *value = randSValues[randSCalls % randSValues.size()];
    ++randSCalls;
    return 0;
}

void* Kernel32(const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("KERNEL32.dll"), name));
}

// Points this program's imports of the named functions at `counter`, `frequency` and `randS`;
// fails the test unless each was imported.
void Answer(void* counter, void* frequency, void* randS) {
    standin::ImportReplacement replacements[] = {
        {"KERNEL32.dll", "QueryPerformanceCounter", counter},
        {"KERNEL32.dll", "QueryPerformanceFrequency", frequency},
        {"msvcrt.dll", "rand_s", randS},
    };
    ASSERT_TRUE(standin::PatchImports(GetModuleHandleA(nullptr), replacements, 3));
    for (const standin::ImportReplacement& replacement : replacements) {
        EXPECT_GT(replacement.patched, 0) << replacement.function << " is not imported";
    }
}

class PlatformTest : public testing::Test {
protected:
    void SetUp() override {
        Answer(reinterpret_cast<void*>(CounterNow), reinterpret_cast<void*>(CounterFrequency),
               reinterpret_cast<void*>(NextRandS));
    }
    void TearDown() override {
        Answer(Kernel32("QueryPerformanceCounter"), Kernel32("QueryPerformanceFrequency"),
               reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("msvcrt.dll"), "rand_s")));
    }
};

// Nanoseconds as MSVC's steady_clock gives them: whole seconds times 1e9 plus the rest of the
// counts scaled, truncated. Here from the exact 128-bit product instead (GCC's extension).
int64_t ExactNanos(LONGLONG counter, LONGLONG frequency) {
    __extension__ using Wide = __int128;
    const Wide product = static_cast<Wide>(counter) * 1000000000;
    return static_cast<int64_t>(product / frequency);
}

TEST_F(PlatformTest, SteadyClockIsThePerformanceCounterInNanoseconds) {
    // The stand-in's 1e9, Windows' usual 10 MHz, the old ACPI timer, a 24 MHz counter and a
    // processor's 2.4 GHz time stamp, each at counts around a second's boundary and far out.
    for (const LONGLONG frequency :
         {1000000000LL, 10000000LL, 3579545LL, 24000000LL, 2400000000LL}) {
        // 95 years of uptime: counts times 1e9 would overflow long before that.
        for (const LONGLONG counter :
             {0LL, 1LL, frequency - 1, frequency, frequency + 1, 1000 * frequency + frequency / 3,
              3000000000LL * frequency + frequency - 1}) {
            counterFrequency = frequency;
            counterNow = counter;
            EXPECT_EQ(ReadSteadyClockNanos(), ExactNanos(counter, frequency))
                << "counter " << counter << " at " << frequency << " counts a second";
        }
    }
}

TEST_F(PlatformTest, RandomDeviceIsOneCallOfRandSPerDrawUnchanged) {
    randSValues = {0U, 0xFFFFFFFFU, 0x80000000U, 0x12345678U, 7U};
    randSCalls = 0;
    // The bound the plugin is about to draw below is only for the simulated device: the real one
    // hands on rand_s's value, whatever the bound.
    const uint32_t bounds[] = {1U, 2U, 37U, 27U, 0xFFFFFFFFU};
    for (size_t index = 0; index < randSValues.size(); ++index) {
        EXPECT_EQ(ReadRandomDevice(bounds[index]), randSValues[index]);
    }
    EXPECT_EQ(randSCalls, randSValues.size());
}

// A write that fails (here: no file is open) gives the system's words with the error's number,
// except while the loader calls the library's entry point: under its lock the number alone, as
// the words may load a resource module.
TEST_F(PlatformTest, AFailureUnderTheLoaderLockIsToldByItsNumberAlone) {
    const uint8_t byte = 0;
    RecordingFileStatus status;
    NoteLoaderLock(true);
    EXPECT_FALSE(AppendRecordingFile(&byte, 1, status));
    NoteLoaderLock(false);
    EXPECT_STREQ(status.reason, "error 6");
    RecordingFileStatus outside;
    EXPECT_FALSE(AppendRecordingFile(&byte, 1, outside));
    const std::string reason = outside.reason;
    EXPECT_GT(reason.size(), std::string(" (error 6)").size()) << reason;
    EXPECT_EQ(reason.substr(reason.size() - 10), " (error 6)") << reason;
}

// The machine's own counter and random source, as the game's process reads them.
TEST(RealPlatformTest, TheRealClockNeverGoesBackAndMovesOn) {
    int64_t last = ReadSteadyClockNanos();
    for (int read = 0; read < 10000; ++read) {
        const int64_t now = ReadSteadyClockNanos();
        ASSERT_GE(now, last);
        last = now;
    }
    Sleep(20);
    EXPECT_GT(ReadSteadyClockNanos(), last);
}

TEST(RealPlatformTest, TheRealRandomDeviceVaries) {
    std::vector<uint32_t> draws;
    for (size_t draw = 0; draw < 64; ++draw) {
        draws.push_back(ReadRandomDevice(8));
    }
    size_t repeats = 0;
    for (size_t index = 1; index < draws.size(); ++index) {
        if (draws[index] == draws[0]) {
            ++repeats;
        }
    }
    EXPECT_LT(repeats, draws.size() - 1) << "64 draws of the same value";
}

}  // namespace
