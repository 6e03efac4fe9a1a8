// The plugin's doors for the simulator's recordings: a session recorded in the game and played
// again (brimmaloch-sim replay), and a simulated run that records itself (run --record). The game
// never opens them; they cost the frame nothing.
#pragma once

#include <cstdint>

#include "behaviour/session_recording.h"
#include "game/host.h"

// Puts the plugin's state back as the recording's `start` holds it (the per-ped records and
// targetPed, kept by the script across a story load), and returns the script the host runs in
// place of the registered one. A recording made from a script's start (the game's first, or a
// story load's) holds that start-up: null, the registered script runs from its top as in the game.
// One begun by the record key in the middle of a game: the settings read as at a script's start,
// Sadie on or off as she was, and the frames go on from the frame loop's recorded variables
// without the start-up, whose calls the game saw before the recording began.
ScriptFunction StartRecordedSession(const recording::StartRecord& start);

// From the next read of Brimmaloch.ini on, the settings in force say [Record] Enabled = true,
// whatever the file says: every start of the script records, as such a file makes it. Until the
// library is loaded again.
void RecordFromEveryScriptStart();

// The version of this plugin, as its recordings name it.
const char* PlayedPluginVersion();
