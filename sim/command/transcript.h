// The readable account of a scenario run: one line per frame in which the scenario changed the
// world or the player character spoke, e.g.
//   frame 42  20:15  Dutch (CS_dutch) was greeted -> GREET_DUTCH #2 SADIE_ADLER
//   frame 50  20:15  key 120 down -> toggle key: Sadie off
//   frame 60  20:15  Dutch (CS_dutch) was greeted -> (silent: Sadie is off)
//   frame 90  20:16  the script starts again (by Quillith) -> (silent)
// and, below a frame whose lines were drawn, its draws. What the plugin did besides speaking (its
// keys, the restarts, the cuts of the game's speech, why a line went unsaid) is read by
// PluginReading.
#pragma once

#include <optional>
#include <string>

#include "sim/command/plugin_reading.h"
#include "sim/scenario/expectations.h"
#include "sim/scenario/scenario.h"
#include "sim/world/world.h"

namespace sim {

// The transcript line of frame `number`, or nullopt for a frame in which nothing happened.
// `world` is read after the frame: its game clock and held controls.
std::optional<std::string> TranscriptLine(const Scenario& scenario, int number, const World& world,
                                          const FrameOutput& output, const PluginFrame& plugin);

// The frame's draws, after its transcript line, or nullopt for a frame without any: "frame 30
// 20:15  draws below 4 -> 1 (forced), below 27 -> 26 (forced)".
std::optional<std::string> TranscriptDrawsLine(const World& world, int number);

}  // namespace sim
