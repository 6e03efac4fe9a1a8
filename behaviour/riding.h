// Riding commands: urging the horse on says a giddy-up line; holding the stop control at speed
// says a whoa line. Each has its cool-down.
#pragma once

#include <cstdint>

#include "behaviour/frame_state.h"

// One riding step; the frame loop runs it only while the player ped is on a mount.
void RunRidingStep(FrameState& state, int32_t playerPed);
