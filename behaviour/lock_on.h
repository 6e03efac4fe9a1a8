// Lock-on interactions: the rob prompt threatens the target, robs it or calls out to it; the
// positive prompt sends it off with a defusing line; the negative prompt says nothing but makes
// the next greeting of any ped an insult. The target is also the listener of every line.
#pragma once

#include <cstdint>

#include "behaviour/frame_state.h"

void RunLockOnStep(FrameState& state, int32_t playerPed, int32_t playerId);
