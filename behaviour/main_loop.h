// The plugin's one script: start-up once, then one pass per game frame, each ending in a yield.
#pragma once

#include "behaviour/frame_state.h"

// Builds the catalogue, shows the title card and makes the start-up call on the player ped.
void RunStartup();

// One game frame: the sample, the riding commands (while mounted), the social pass, the voice
// step and the lock-on step. Does not yield.
void RunFrame(FrameState& state, FrameSample& sample);

// Start-up, then RunFrame and scriptWait(0) for ever.
[[noreturn]] void MainLoop();

// The loop of a game whose start-up ran before: the catalogue is built (it makes no call) and
// the frames go on from `state`. A replay of a recording begun in the middle of a game runs this.
[[noreturn]] void ContinueMainLoop(FrameState state);
