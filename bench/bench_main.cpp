// brimmaloch_bench: the plugin's per-frame cost against a host that answers at almost no cost.
//   brimmaloch_bench [benchmark flags]   the benchmarks (see bench/README.md)
//   brimmaloch_bench --check-frames      native calls and allocations of a frame, no timing
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/frames.h"

int main(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--check-frames") == 0) {
            return bench::CheckFrames();
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    bench::RegisterFrameBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
