// brimmaloch_bench: the plugin's per-frame cost against a host that answers at almost no cost.
//   brimmaloch_bench [benchmark flags]   the benchmarks (see bench/README.md)
// The native calls and allocations of a frame, without timing, are brimmaloch_bench_checks.
#include <benchmark/benchmark.h>

#include "bench/frames.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    bench::RegisterFrameBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
