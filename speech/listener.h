// The ped the player last targeted: the listener of every line the player character says.
// 0 until the first target; kept when the target is lost. The lock-on step sets it.
#pragma once

#include <cstdint>

extern int32_t targetPed;
