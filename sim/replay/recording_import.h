// Turns a recording into a scenario that `brimmaloch-sim run` plays with the same lines: the
// peds by handle with what the game said of them, each frame's state and inputs as the game's
// answers show them, Brimmaloch.ini as each read found it, the plugin's own key presses by their
// names, the script's restarts, the random device's values as forced draws, and the clock's real
// time per frame. Each answer is read back into its field by the field's row
// (sim/world/world_fields.h). What a scenario cannot hold is said, once
// per kind, never dropped silently.
#pragma once

#include <string>
#include <vector>

#include "sim/replay/recording_reader.h"
#include "sim/scenario/scenario.h"

namespace sim {

struct ImportedScenario {
    Scenario scenario;
    std::vector<std::string> notes;  // what the scenario could not hold, for standard error
};

// Reads the recording to its end. The scenario as a file is ScenarioJson(imported.scenario).
ImportedScenario ImportRecording(RecordingReader& reader);

}  // namespace sim
