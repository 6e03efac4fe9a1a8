// The readable account of a scenario run: one line per frame in which the scenario changed the
// world or the player character spoke, e.g.
//   frame 42  20:15  Dutch (CS_dutch) was greeted -> GREET_DUTCH #2 SADIE_ADLER
#pragma once

#include <optional>
#include <string>

#include "sim/scenario/expectations.h"
#include "sim/scenario/scenario.h"
#include "sim/world/world.h"

namespace sim {

// The transcript line of frame `number`, or nullopt for a frame in which nothing happened.
// `world` is read after the frame: its game clock and held controls.
std::optional<std::string> TranscriptLine(const Scenario& scenario, int number, const World& world,
                                          const FrameOutput& output);

}  // namespace sim
