// What a recording of the session starts with, so that replay begins where the game was: the
// frame loop's variables, targetPed and the per-ped records, taken at a frame's start.
#pragma once

#include <string>
#include <vector>

#include "behaviour/frame_state.h"
#include "game/record/recording_writer.h"

struct SessionSnapshot {
    std::vector<recording::NamedValue> values;  // names are the variables' own
    std::string antagonizeMark;
    std::vector<recording::PedRecordSnapshot> peds;
};

SessionSnapshot TakeSessionSnapshot(const FrameState& state);
// Puts a snapshot back into the plugin: the per-ped records and targetPed, and `state`. Names it
// does not know are left alone (a recording of a newer plugin).
void RestoreSessionSnapshot(const SessionSnapshot& snapshot, FrameState& state);

// Starts recording the session from here, with the settings in force, and says so in the log.
// `byKey`: the player started it in the middle of a game, rather than the script's start. False
// when no recording file can be made.
bool StartRecordingSession(const FrameState& state, bool byKey);
