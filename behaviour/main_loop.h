// The plugin's one script: start-up once, then one pass per game frame, each ending in a yield.
#pragma once

#include <cstdint>

#include "behaviour/frame_state.h"

// Builds the catalogue, shows the title card and makes the start-up call on the player ped.
void RunStartup();

// One game frame: the sample, the riding commands (while mounted), the social pass, the voice
// step and the lock-on step. Does not yield.
void RunFrame(FrameState& state, FrameSample& sample);

// The start-up's title card, "Brimmaloch" over `line` ("by Quillith" at the start-up).
void ShowBrimmalochCard(const char* line);

// Between two frames, what the player asked for with the keys; returns whether the frame's work
// runs (false while Sadie is switched off: the frame then asks the game nothing).
using BetweenFrames = bool (*)();

// Start-up, then for ever: betweenFrames, RunFrame when it says so, and scriptWait(0).
[[noreturn]] void MainLoop(BetweenFrames betweenFrames);

// The passes of every start of the script since the library was loaded, for the log.
extern uint64_t framesRun;
