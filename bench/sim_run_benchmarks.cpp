// brimmaloch_sim_bench: what brimmaloch-sim's run of a long scenario costs, plain and with
// `--calls --frames 1-10` (see bench/README.md). The simulated game is measured here, as the
// command plays it; the plugin's own frame cost is brimmaloch_bench's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bench/discarded_trace.h"
#include "sim/command/call_listing.h"
#include "sim/host/simulator.h"
#include "sim/run/scenario_run.h"
#include "sim/scenario/scenario.h"

namespace {

// `frames` frames at 60 a second in the saddle at a gallop, the horse urged on once a minute:
// each frame asks the game what a ride asks, and a line is drawn and spoken now and then.
sim::Scenario Ride(int frames) {
    std::string text =
        "{\"seed\": 1, \"frames\": [{\"frame\": 1, \"state\": {\"riding\": true, \"mountSpeed\": "
        "14}}";
    for (int frame = 2; frame <= frames; frame += 3600) {
        text += ", {\"frame\": " + std::to_string(frame) +
                ", \"inputs\": {\"pressed\": [\"INPUT_HORSE_SPRINT\"]}}";
    }
    text += "], \"lastFrame\": " + std::to_string(frames) + "}";
    return sim::ParseScenario(text, "ride.json");
}

// One run as `brimmaloch-sim run` plays it: the trace printed as it goes (into a stream that
// forgets it), or with `--calls --frames` the listing of those frames only.
void PlayAsTheCommand(const sim::Scenario& scenario,
                      std::optional<std::pair<int, int>> listedFrames) {
    bench::DiscardingBuffer discarding;
    std::ostream out(&discarding);
    sim::ScenarioRun run = sim::StartRun(scenario, std::nullopt);
    sim::SimulatorOptions options;
    options.seed = run.seed.value;
    options.echoTrace = listedFrames ? nullptr : &out;
    sim::Simulator game(options);
    game.world.recordCalls = false;
    std::vector<sim::FrameObserver> observers;
    if (listedFrames) {
        observers.push_back(sim::CallListing(game.world, listedFrames, out));
    }
    sim::PlayRun(run, game.Core(), observers);
    game.Detach();
    benchmark::DoNotOptimize(run.record);
}

// The processor time one run takes: on a shared machine the wall time also holds other
// programs' turns on the same processor.
double SecondsOf(const sim::Scenario& scenario, std::optional<std::pair<int, int>> listedFrames) {
    const std::clock_t start = std::clock();
    PlayAsTheCommand(scenario, listedFrames);
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

void PlainRun(benchmark::State& state) {
    const sim::Scenario scenario = Ride(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PlayAsTheCommand(scenario, std::nullopt);
    }
}

// With `x_run`, its time over the plain run's from three rounds of one plain run and one listing
// each, the fastest of each kind: a busy machine slows both alike, while two benchmarks timed
// apart can drift by a fifth.
void CallsOfTenFrames(benchmark::State& state) {
    const sim::Scenario scenario = Ride(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PlayAsTheCommand(scenario, std::pair{1, 10});
    }
    double plain = 0.0;
    double listing = 0.0;
    for (int round = 0; round < 3; ++round) {
        const double plainRound = SecondsOf(scenario, std::nullopt);
        const double listingRound = SecondsOf(scenario, std::pair{1, 10});
        plain = round == 0 ? plainRound : std::min(plain, plainRound);
        listing = round == 0 ? listingRound : std::min(listing, listingRound);
    }
    state.counters["x_run"] = listing / plain;
}

// A minute (3,600 frames, for the smoke test) and an hour (216,000 frames).
BENCHMARK(PlainRun)->Arg(3600)->Arg(216000)->Unit(benchmark::kMillisecond);
BENCHMARK(CallsOfTenFrames)->Arg(3600)->Arg(216000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
