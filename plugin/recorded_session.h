// The plugin's doors for the simulator's recordings: a session recorded in the game and played
// again (brimmaloch-sim replay), and a simulated run that records itself (run --record). The game
// never opens them; they cost the frame nothing.
#pragma once

#include <cstdint>

#include "behaviour/session_recording.h"
#include "game/host.h"

// The script to run on the host's next fibre, in place of the registered one, when a recording
// began in the middle of a game: the plugin's state put back as the recording's `start` holds it, the settings
// read as at a script's start, and the frames go on without the start-up, whose calls the game
// saw before the recording began.
ScriptFunction ResumeRecordedSession(const recording::StartRecord& start);

// The plugin's own keys as a recording has them (HotKeyPress bits), for the next frame to take.
void PressRecordedKeys(uint32_t presses);

// From the next read of Brimmaloch.ini on, the settings in force say [Record] Enabled = true,
// whatever the file says: every start of the script records, as such a file makes it. Until the
// library is loaded again.
void RecordFromEveryScriptStart();

// The version of this plugin, as its recordings name it.
const char* PlayedPluginVersion();
