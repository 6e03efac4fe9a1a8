// The player ped's own voice: the game's ambient speech for the player is set to "sadie_adler",
// or "arthur" while a ped is targeted, and the game's own speech is cut for six seconds after a
// lock-on interaction, in combat, and while a ped is targeted.
//
// With [Voice] QuietGameVoice off the game's own speech and voice are the game's: the step asks
// only the combat test, which still ends the frame's work, and neither renames, stops nor
// reports a stop it did not make.
#pragma once

#include <cstdint>

// The game's own speech is cut while at most this many whole seconds (truncated) have passed
// since the last lock-on interaction: for 6 s after it.
constexpr int32_t kSpeechWindowSeconds = 5;

// The trace of a cut: in the window after an interaction (followed by the whole seconds since),
// and of the ambient or the scripted speech.
inline constexpr char kWindowCutTrace[] = "stopped, time since last itneract: ";
inline constexpr char kAmbientCutTrace[] = "stopped ambinet speech";
inline constexpr char kScriptedCutTrace[] = "stopped scripted speech";

// The speech window and the combat test. Returns false in combat: the frame's work ends there.
bool RunVoiceStep(int32_t playerPed, int64_t lastInteractTime);

// Nothing is targeted.
void SetVoiceWithoutTarget(int32_t playerPed);

// A ped is targeted.
void SetVoiceWhileTargeting(int32_t playerPed);
