// brimmaloch_replay_bench: what brimmaloch-sim costs a modder for a long recording, side by side in
// one run: `run` of the recording's imported scenario, `replay` of the recording, and `import`.
//   brimmaloch_replay_bench [benchmark flags]   (see bench/README.md)
//
// The session: riding the whole time, Dutch, Micah and a stranger about, and every minute one of
// a greeting, an insult, a rob prompt on the stranger or a sprint, in turn. It is played once
// with [Record] Enabled = true to make the recording; each benchmark then starts from that.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

#include "bench/discarded_trace.h"
#include "sim/host/simulator.h"
#include "sim/replay/recording_import.h"
#include "sim/replay/recording_reader.h"
#include "sim/replay/replay.h"
#include "sim/run/replay_run.h"
#include "sim/run/scenario_run.h"
#include "sim/scenario/scenario.h"

namespace {

constexpr int kFramesPerMinute = 3600;
// Brimmaloch.ini of the session. Its import keeps it, so the run of the imported scenario reads
// it too (as with --ini), and records as the session did.
constexpr const char* kSessionSettings = "[Record]\nEnabled = true\nMaxMegabytes = 1024\n";

// What the trace sink receives is dropped: the terminal is not the cost.
bench::DiscardingBuffer discard;
std::ostream discarded(&discard);

std::string SessionJson(int frames) {
    std::string entries =
        R"({"frame": 1, "state": {"clock": "09:00", "riding": true, "mountSpeed": 12,
             "nearby": ["Dutch", "Micah", "Stranger"]}})";
    for (int minute = 1; minute * kFramesPerMinute < frames; ++minute) {
        const std::string at = std::to_string(minute * kFramesPerMinute);
        const std::string after = std::to_string(minute * kFramesPerMinute + 1);
        switch (minute % 4) {
            case 0:
                entries += ",\n{\"frame\": " + at +
                           R"(, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}})";
                break;
            case 1:
                entries += ",\n{\"frame\": " + at +
                           R"(, "inputs": {"events": {"Micah": ["InsultedByPlayer"]}}})";
                break;
            case 2:
                entries += ",\n{\"frame\": " + at +
                           R"(, "state": {"lockOn": "Stranger"},
                               "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_ROB"]}})" +
                           ",\n{\"frame\": " + after + R"(, "state": {"lockOn": null}})";
                break;
            default:
                entries +=
                    ",\n{\"frame\": " + at + R"(, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}})";
                break;
        }
    }
    return R"({"seed": 7,
      "peds": {"101": {"name": "Dutch", "model": "CS_dutch"},
               "102": {"name": "Micah", "model": "CS_MicahBell"},
               "201": {"name": "Stranger", "model": "A_M_M_ValTownfolk_01", "testE33F98BD": 1}},
      "frames": [)" +
           entries + "],\n\"lastFrame\": " + std::to_string(frames) + "}";
}

// The session of `frames` frames, recorded, and the scenario its import plays.
struct Session {
    std::string recording;
    sim::Scenario imported;
};

const Session& SessionOf(int frames) {
    static std::map<int, std::unique_ptr<Session>> sessions;
    std::unique_ptr<Session>& session = sessions[frames];
    if (session) {
        return *session;
    }
    session = std::make_unique<Session>();
    sim::ScenarioRun run = sim::StartRun(sim::ParseScenario(SessionJson(frames), "hour.json"), {});
    {
        sim::SimulatorOptions options;
        options.seed = run.seed.value;
        options.settingsText = kSessionSettings;
        sim::Simulator game(options);
        game.world.recordCalls = false;
        sim::PlayRun(run, game.Core());
        game.Detach();
        session->recording = game.Folder().recordings.at(0);
    }
    sim::RecordingReader reader(session->recording, "hour.bmrec");
    session->imported = sim::ImportRecording(reader).scenario;
    return *session;
}

// The fastest iteration of the run benchmark just measured, per frame count, for the ratios: the
// fastest of each side holds up when other work on the machine slows some iterations down.
std::map<int, double> runSeconds;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times each iteration of `body` (given the session; false: stop, with the error reported) and
// returns the fastest.
template <typename Body>
double FastestIteration(benchmark::State& state, const Session& session, Body body) {
    double fastest = 1e300;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!body(session)) {
            break;
        }
        fastest = std::min(fastest, SecondsSince(start));
    }
    return fastest;
}

void ReportRatio(benchmark::State& state, int frames, double fastest) {
    if (runSeconds.count(frames) != 0) {
        state.counters["x_run"] = fastest / runSeconds[frames];
    }
}

// brimmaloch-sim run imported.json: the plain trace, no call log.
void RunImported(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    runSeconds[frames] = FastestIteration(state, SessionOf(frames), [](const Session& session) {
        sim::ScenarioRun run = sim::StartRun(session.imported, {});
        sim::SimulatorOptions options;
        options.seed = run.seed.value;
        options.settingsText = kSessionSettings;
        options.echoTrace = &discarded;
        sim::Simulator game(options);
        game.world.recordCalls = false;
        sim::PlayRun(run, game.Core());
        game.Detach();
        benchmark::DoNotOptimize(run.record.frames.size());
        return true;
    });
}

// brimmaloch-sim replay hour.bmrec: the recording read through for damage first, then played
// with the plain trace.
void Replay(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const double fastest =
        FastestIteration(state, SessionOf(frames), [&state](const Session& session) {
            sim::RecordingReader reader(session.recording, "hour.bmrec");
            sim::RecordingReader check = reader;
            while (check.SkipFrame()) {
            }
            sim::SimulatorOptions options;
            options.echoTrace = &discarded;
            sim::Simulator game(options);
            game.world.recordCalls = false;
            const std::optional<sim::ReplayDivergence> divergence =
                sim::PlayReplay(reader, game.Core(), nullptr, {});
            if (divergence) {
                state.SkipWithError(divergence->message.c_str());
            }
            return !divergence;
        });
    ReportRatio(state, frames, fastest);
}

// brimmaloch-sim import hour.bmrec: the scenario, without writing it out.
void Import(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const double fastest = FastestIteration(state, SessionOf(frames), [](const Session& session) {
        sim::RecordingReader reader(session.recording, "hour.bmrec");
        const sim::ImportedScenario imported = sim::ImportRecording(reader);
        benchmark::DoNotOptimize(imported.notes.size());
        return true;
    });
    ReportRatio(state, frames, fastest);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // A minute for the smoke run, an hour for the figures; run first, so that the others' ratios
    // are to the run just measured.
    for (const int frames : {kFramesPerMinute, 60 * kFramesPerMinute}) {
        for (const auto& [name, function] :
             {std::pair{"RunImported", &RunImported}, std::pair{"Replay", &Replay},
              std::pair{"Import", &Import}}) {
            benchmark::RegisterBenchmark(name, function)
                ->Arg(frames)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(frames > kFramesPerMinute ? 3 : 5)
                ->UseRealTime();
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
