// The plugin's one script: start-up once, then one pass per game frame, each ending in a yield.
#pragma once

#include <cstdint>

#include "behaviour/frame_state.h"

// Builds the catalogue, shows the title card and makes the start-up call on the player ped.
void RunStartup();

// One game frame: the sample, the riding commands (while mounted), the social pass, the voice
// step and the lock-on step. Does not yield.
void RunFrame(FrameState& state, FrameSample& sample);

// Between two frames, what the player asked for with the keys; returns whether the frame's work
// runs (false while Sadie is switched off: the frame then asks the game nothing). It sees the
// frame loop's variables, which a recording started by its key begins with.
using BetweenFrames = bool (*)(const FrameState& state);

// Start-up, then for ever: betweenFrames, RunFrame when it says so, and scriptWait(0).
[[noreturn]] void MainLoop(BetweenFrames betweenFrames);

// The loop of a game whose start-up ran before: the catalogue is built (it makes no call) and
// the frames go on from `state`. A replay of a recording begun in the middle of a game runs this.
[[noreturn]] void ContinueMainLoop(FrameState state, BetweenFrames betweenFrames);

// The passes of every start of the script since the library was loaded, for the log.
extern uint64_t framesRun;
