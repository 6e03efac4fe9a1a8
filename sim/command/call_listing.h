// The --calls listing of a run: every native call with its decoded arguments and result, the
// host's requests, the draws and the trace lines, each marked with its frame, e.g.
//   [frame 30] call  PlayAmbientSpeechFromPosition(...) -> 1
#pragma once

#include <optional>
#include <ostream>
#include <utility>

#include "sim/run/scenario_run.h"
#include "sim/world/world.h"

namespace sim {

// Lists the frames `frames` lets through (all without it) to `out`, as they pass. The world
// decodes and keeps the calls of those frames only: an hour has 216,000 frames of some 300 calls
// each, and decoding all of them to show ten would cost several times the run itself. Every frame
// still runs, and the log's other entries are kept as before.
FrameObserver CallListing(World& world, std::optional<std::pair<int, int>> frames,
                          std::ostream& out);

}  // namespace sim
