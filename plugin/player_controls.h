// The player's control of the plugin in the game: Brimmaloch.ini read when the script starts and
// on the reload key, and the toggle key that switches Sadie off and on.
#pragma once

#include "behaviour/frame_state.h"
#include "plugin/settings.h"

// The settings the plugin runs with now. Script fibre only.
extern Settings settingsInForce;
// Every read of the settings says [Record] Enabled = true, whatever the file says: a simulated
// run asked to record (plugin/recorded_session.h).
extern bool recordingSwitchedOn;

// At every start of the script (the host starts it again from the top when the game re-creates
// its script threads): logs the start, reads the settings, and puts Sadie on or off as
// [General] Enabled says. Asks the game nothing.
void StartScript();

// Between two frames (MainLoop's BetweenFrames): answers the toggle and reload keys pressed since
// the last frame, each with a title card, and the same actions' button combinations, which it
// asks the game for (only when one is set, and whether Sadie is on or off). Returns whether Sadie
// is on.
bool RunPlayerControls(const FrameState& state);

// Sadie on or off as a recording begun by the record key found her, for its replay.
void SetSadieOn(bool on);

// As at the library's load: default settings, Sadie on, no key armed, no start yet.
void ResetPlayerControls();
