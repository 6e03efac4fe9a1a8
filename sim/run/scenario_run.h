// One run of a scenario, from the seed to the verdict: the seed chosen, the scenario played frame
// by frame on a host core, each frame recorded and the world's log cleared after it, then the
// forced draws and the expectations checked. brimmaloch-sim and the stand-in host under Wine run
// scenarios through it alike; what they print (the trace, the call log, the transcript, the
// timeline, the stand-in's log) observes the frames as they pass.
//
// Plain standard C++: the stand-in host is built from the same file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/host/host_core.h"
#include "sim/scenario/expectations.h"
#include "sim/scenario/scenario.h"
#include "sim/world/world.h"

namespace sim {

// The seed a run plays with: the command's, else the file's, else fresh entropy. A fresh seed
// must be told to the user: only with it can the run be looked at again.
struct RunSeed {
    uint64_t value = 0;
    bool fresh = false;
};

// One frame as the observers see it: after it ran, before the world's log is cleared. The log
// holds this frame's entries, and before frame 1's also those of the load (frame 0).
struct PlayedFrame {
    int number = 0;
    const World& world;
    const FrameOutput& output;  // the frame's trace lines and spoken lines
};

using FrameObserver = std::function<void(const PlayedFrame& frame)>;

// What failed, as the commands tell it: "expectation not met (seed 3)" or "a forced draw does not
// fit the plugin's draws (seed 4)", then the first difference.
struct RunFailure {
    std::string headline;
    std::string detail;
};

// Puts a scenario's startState into the plugin and gives the script that goes on from it, as a
// replay does with a recording's start (the simulator's plugin: StartRecordedSession).
using PutStartState = ScriptFunction (*)(const recording::StartRecord& start);

struct ScenarioRun {
    Scenario scenario;
    RunSeed seed;
    RunRecord record;
    // None: a host that cannot hand the plugin a state; PlayRun refuses a scenario with a
    // startState (a ScenarioError).
    PutStartState putStartState = nullptr;
    // After PlayRun.
    std::optional<ExpectationFailure> drawFailure;
    std::optional<ExpectationFailure> expectationFailure;
};

// The run of `scenario`, with the seed the command gives, if any. The game it is played on must
// be made, or its world renewed, with run.seed.value.
ScenarioRun StartRun(Scenario scenario, std::optional<uint64_t> commandSeed);

// "seed 8150 (replay with --seed 8150)", for a run whose seed is fresh.
std::string FreshSeedNotice(const RunSeed& seed);

// What drives the frames of a run on a host core: before each frame, whether there is one (its
// world set up, its keys sent); after it, whether the run goes on past it.
struct FrameSteps {
    std::function<bool(int number)> begin;
    std::function<bool(int number)> end;
};

// Plays frames from 1 on `core` for as long as `steps` has them: each frame run, taken into
// `record`, shown to each observer in turn, and the world's log cleared after it.
void PlayFrames(HostCore& core, const FrameSteps& steps, RunRecord& record,
                const std::vector<FrameObserver>& observers);

// Plays the whole run on `core`, each observer seeing each frame in turn, then makes the checks.
void PlayRun(ScenarioRun& run, HostCore& core, const std::vector<FrameObserver>& observers = {});

// The run's failure, the forced draws' first: a file whose draws do not fit picks other lines
// than its author meant, and its expectations say little. Nullopt when the run passed.
std::optional<RunFailure> Failure(const ScenarioRun& run);

}  // namespace sim
