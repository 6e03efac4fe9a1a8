// The trace goes to the process's standard output, which in the game is usually no console at
// all. A write that fails must change nothing else: the game sees the same native calls, in the
// same order, with the same arguments, whatever becomes of the trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "busy_run.h"
#include "sim/host/simulator.h"

namespace {

// A stream buffer that refuses every character, as a full or closed device does.
class RefusingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    int sync() override { return -1; }
};

// The busy run's calls and spoken lines, with the trace stream as `breakStream` leaves it.
struct RunResult {
    std::vector<std::string> calls;
    size_t spoken = 0;
    size_t traceLines = 0;
};

template <typename BreakStream>
RunResult PlayBusyRun(BreakStream breakStream) {
    sim::Simulator game;
    breakStream();
    busy_run::Play(game);
    return RunResult{busy_run::CallsSeen(game.world), game.world.Spoken().size(),
                     game.world.AllTrace().size()};
}

RunResult PlayBusyRunWithWorkingTrace() {
    return PlayBusyRun([] {});
}

struct FailureCase {
    const char* name;
    void (*breakStream)();
};

RefusingBuffer refusing;

TEST(TraceFailureTest, AFailingTraceChangesNoNativeCall) {
    const RunResult working = PlayBusyRunWithWorkingTrace();
    // The run is busy: every kind of answer speaks, and the trace is long.
    ASSERT_GT(working.spoken, 40U);
    ASSERT_GT(working.traceLines, 300U);

    const std::vector<FailureCase> cases = {
        {"bad stream", [] { std::cout.setstate(std::ios::badbit); }},
        {"failed stream", [] { std::cout.setstate(std::ios::failbit); }},
        {"refusing buffer", [] { std::cout.rdbuf(&refusing); }},
        {"no buffer", [] { std::cout.rdbuf(nullptr); }},
    };
    for (const FailureCase& failure : cases) {
        SCOPED_TRACE(failure.name);
        const RunResult failing = PlayBusyRun(failure.breakStream);
        EXPECT_EQ(failing.calls, working.calls);
        EXPECT_EQ(failing.spoken, working.spoken);
        EXPECT_EQ(failing.traceLines, 0U);  // the trace really went nowhere
    }
}

// The same with the real standard output of the process closed, or on a device that is always
// full, in a child process so that this one keeps its output.
struct DescriptorCase {
    const char* name;
    bool fullDevice;
};

[[noreturn]] void PlayWithStandardOutputGone(bool fullDevice,
                                             const std::vector<std::string>& expected) {
    std::fflush(stdout);
    if (fullDevice) {
        const int full = open("/dev/full", O_WRONLY);
        if (full < 0 || dup2(full, 1) < 0) {
            std::_Exit(3);
        }
    } else {
        close(1);
    }
    std::cout.clear();
    std::streambuf* const processOutput = std::cout.rdbuf();
    bool outputFailed = false;
    std::vector<std::string> calls;
    {
        sim::Simulator game;
        std::cout.rdbuf(processOutput);
        busy_run::Play(game);
        // The trace did go to the process's output, and failed there.
        outputFailed = std::cout.bad();
        calls = busy_run::CallsSeen(game.world);
    }
    std::_Exit(calls == expected && outputFailed ? 0 : 1);
}

TEST(TraceFailureDeathTest, AClosedOrFullStandardOutputChangesNoNativeCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const RunResult working = PlayBusyRunWithWorkingTrace();
    for (const DescriptorCase& failure :
         {DescriptorCase{"closed", false}, DescriptorCase{"full", true}}) {
        SCOPED_TRACE(failure.name);
        EXPECT_EXIT(PlayWithStandardOutputGone(failure.fullDevice, working.calls),
                    ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
