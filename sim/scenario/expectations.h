// What a scenario run produced, frame by frame, and the check of the scenario's expectations
// against it. Plain standard C++: the Windows stand-in host checks scenarios with it too.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/scenario/scenario.h"
#include "sim/world/world.h"

namespace sim {

struct FrameOutput {
    std::vector<std::string> trace;
    std::vector<SpokenLine> spoken;
};

struct RunRecord {
    std::vector<FrameOutput> frames;  // frame n at index n - 1

    // Copies frame `number`'s trace lines and spoken lines out of the world's log.
    void Take(const World& world, int number);
    const FrameOutput* Frame(int number) const;
};

// The first difference, by frame: "ride.json:80: frame 26, spoken line 1" and both lines.
struct ExpectationFailure {
    int frame = 0;
    std::string message;
};

std::optional<ExpectationFailure> CheckExpectations(const Scenario& scenario,
                                                    const RunRecord& record);

// The scenario's forced draws against the plugin's draws over the whole run: the first forced
// draw that met a draw below another bound, else the first one never used. Either means the file
// does not pick the lines its author meant.
std::optional<ExpectationFailure> CheckForcedDraws(const Scenario& scenario, const World& world);

}  // namespace sim
