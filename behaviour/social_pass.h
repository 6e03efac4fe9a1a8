// The social pass: for each nearby ped, the social events in a fixed order, and at most one
// answer per ped and frame.
#pragma once

#include <cstdint>
#include <string>

#include "behaviour/frame_state.h"

void RunSocialPass(int32_t playerId, const NearbyPeds& nearbyPeds, std::string& antagonizeMark);
