// A recording held against the plugin's calls: whether a call is the recorded one, how a
// recorded call reads in messages, and where the plugin left the recording. The recording
// answers as a game does in sim/answers/recorded_game.h; the replay's run is sim/run/replay_run.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sim/replay/recording_reader.h"
#include "sim/world/call_decoding.h"

namespace sim {

// Where the plugin left the recording: "frame 26, call 14" with both sides.
struct ReplayDivergence {
    int frame = 0;
    std::string message;  // "session.bmrec: frame 26, call 14\n  expected: ...\n  actual:   ..."
};

// The warning for a recording made by another version of the plugin than the one that plays it,
// if it was: "session.bmrec was recorded by Brimmaloch 1.1.0; this is Brimmaloch 1.4.0, whose
// calls may differ".
std::optional<std::string> PluginVersionWarning(const RecordingReader& reader);

// How a recorded call reads in messages: GetNearbyPeds(17, block[320]{1F 00 ...}, -1, -1) -> 0.
std::string DescribeRecordedCall(const RecordedCall& call);

// Whether the call the plugin makes is the recorded one, hash and arguments (RecordedFormOf(call)
// == expected without the game's answers), read in place.
bool MatchesRecordedCall(const NativeCall& call, const RecordedCall& expected);

}  // namespace sim
