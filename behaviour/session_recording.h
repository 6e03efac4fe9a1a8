// A recording of the session, as the plugin starts and ends it: what it starts with, so that
// replay begins where the game was (the frame loop's variables, targetPed and the per-ped records,
// taken at a frame's start), and what the log and the screen say of it.
#pragma once

#include <optional>

#include "behaviour/frame_state.h"
#include "game/record/recorder.h"
#include "game/record/recording_start.h"

// The frame loop's state, targetPed and the per-ped records, as a recording starts with them.
recording::StartRecord TakeSessionSnapshot(const FrameState& state);
// The same of the plugin at a first start, whatever ran before: the frame loop's variables as
// they begin, no target, no records. Reads none of the plugin's state.
recording::StartRecord FirstStartSnapshot();
// Puts a recording's start back into the plugin: the per-ped records and targetPed, and `state`.
// Names it does not know are left alone (a recording of a newer plugin).
void RestoreSessionSnapshot(const recording::StartRecord& start, FrameState& state);
// Whether Sadie was on when the record key started the recording; none in one made from a
// script's start (the settings read there say it) or by a plugin that did not keep it.
std::optional<bool> SadieOnAtStart(const recording::StartRecord& start);

// Starts recording the session from here, with the settings in force. `byKey`: the player
// started it in the middle of a game, rather than the script's start, with Sadie on or off as
// `sadieOn` says (the toggle key may have switched her from what the settings say); the card then
// says "recording" once the file is made, before the recorder starts, so that a replay still begins
// as the game did. False, with the reason in the log (and, by key, a card that says it failed),
// when no recording can be made. A recording that runs already goes on.
bool StartRecordingSession(const FrameState& state, bool byKey, bool sadieOn = true);
// The card that tells the player a recording could not be made.
void ShowRecordingFailedCard();

// Ends a running recording and logs what its file keeps, or that the final write failed; a stop
// by the player is logged with `role` ("record key", "record buttons"). False when it failed.
bool StopRecordingSession(recording::EndReason reason, const char* role = "record key");
// The host started the script again from the top while a recording runs: marks it in the
// recording, and logs that the recording goes on in the same file.
void NoteScriptStartInRecording();
// Logs a stop the recorder made itself, once it has; true when it had. Told before anything can
// make a new recording, whose file the log would otherwise name.
bool ReportRecorderStop();
