/*
 * Plays a scenario frame by frame on a host core and judges the result. PlayFrames is the loop
 * that scenario runs and replays share; its caller supplies the steps before and after each frame.
 * PlayRun supplies a scenario's steps, then leaves its two checks in the run, where Failure reads
 * them. StartRun must come first, because the world is to be made with the seed it chooses.
 */
#include "sim/run/scenario_run.h"

#include <utility>

namespace sim {

ScenarioRun StartRun(Scenario scenario, std::optional<uint64_t> commandSeed) {
    ScenarioRun run;
    // With --seed 7 and a file seed of 3 the run plays 7; only the last branch marks the seed as
    // fresh. The scenario's seed is read here, before the scenario is moved away below.
    run.seed = commandSeed     ? RunSeed{*commandSeed, false}
               : scenario.seed ? RunSeed{*scenario.seed, false}
                               : RunSeed{FreshScenarioSeed(), true};
    run.scenario = std::move(scenario);
    return run;
}

std::string FreshSeedNotice(const RunSeed& seed) {
    const std::string value = std::to_string(seed.value);
    return "seed " + value + " (replay with --seed " + value + ")";
}

void PlayFrames(HostCore& core, const FrameSteps& steps, RunRecord& record,
                const std::vector<FrameObserver>& observers) {
    World& world = core.world();
    // When `begin` refuses a number, that frame is not run, recorded or shown.
    for (int number = 1; steps.begin(number); ++number) {
        core.RunFrame();
        core.Collect();
        // The record copies from the world's log, so this must come before the observers, who get
        // the copy, and before the log is cleared.
        record.Take(world, number);
        const PlayedFrame frame{number, world, *record.Frame(number)};
        for (const FrameObserver& observer : observers) {
            observer(frame);
        }
        // What a frame left in the log has been taken: a long run keeps only its record.
        world.ClearLog();
        // Asked only after the frame is recorded and shown, so the frame that ends a run is still
        // seen.
        if (!steps.end(number)) {
            break;
        }
    }
}

void PlayRun(ScenarioRun& run, HostCore& core, const std::vector<FrameObserver>& observers) {
    const Scenario& scenario = run.scenario;
    World& world = core.world();
    // The plugin's state from before, put in place as a replay puts a recording's start.
    if (scenario.startState) {
        // Refused before any frame runs, rather than played from a state the file did not ask for.
        if (run.putStartState == nullptr) {
            throw ScenarioError(scenario.file +
                                ": the scenario gives the plugin's startState, which this host "
                                "cannot hand the plugin");
        }
        core.ReplaceScript(run.putStartState(*scenario.startState));
    }
    ApplyScenarioStart(scenario, world);
    const FrameSteps steps{[&](int number) {
                               if (number > scenario.lastFrame) {
                                   return false;
                               }
                               // A story load: the host starts the script again from the top.
                               const ScenarioFrame* entry = scenario.FrameEntry(number);
                               // The restart comes before the keys are sent, so this frame's keys
                               // come after the script has begun again.
                               if (entry != nullptr && entry->restart) {
                                   core.RestartScript();
                               }
                               for (const KeyMessage& key : ApplyScenarioFrame(scenario, world)) {
                                   core.SendKeyMessage(key.key, key.withAlt, key.wasDownBefore,
                                                       key.isUpNow, !key.lost);
                               }
                               return true;
                           },
                           [](int /*number*/) { return true; }};
    PlayFrames(core, steps, run.record, observers);
    // Both checks need the finished run: the draws as the world kept them, the expectations
    // against the record.
    run.drawFailure = CheckForcedDraws(scenario, world);
    run.expectationFailure = CheckExpectations(scenario, run.record);
}

std::optional<RunFailure> Failure(const ScenarioRun& run) {
    const std::string seed = " (seed " + std::to_string(run.seed.value) + ")";
    if (run.drawFailure) {
        return RunFailure{"a forced draw does not fit the plugin's draws" + seed,
                          run.drawFailure->message};
    }
    if (run.expectationFailure) {
        return RunFailure{"expectation not met" + seed, run.expectationFailure->message};
    }
    return std::nullopt;
}

}  // namespace sim
