// Riding commands: urging the horse on says a giddy-up line; holding the stop control at speed
// says a whoa line. Each has its cool-down.
#pragma once

#include <cstdint>

#include "behaviour/frame_state.h"

// Cool-downs are measured in whole seconds, truncated: a line's latch is cleared in the first
// riding step after more than this many whole seconds have passed, so another giddy-up line
// can come 16 s after the last one at the earliest, another whoa line after 6 s.
constexpr int32_t kSprintCooldownSeconds = 15;
constexpr int32_t kWhoaCooldownSeconds = 5;
constexpr int32_t kStopHoldMilliseconds = 250;  // the stop control must be held longer than this
constexpr float kStopSpeed = 10.0F;             // the mount must be faster than this

// The trace of a riding step: the giddy-up line, each frame the stop control is held at speed
// (followed by a line with the milliseconds held), and the whoa line.
inline constexpr char kSprintTrace[] = "horse sprint";
inline constexpr char kStopHeldTrace[] = "HI";
inline constexpr char kWhoaTrace[] = "play sound ";

// One riding step; the frame loop runs it only while the player ped is on a mount.
void RunRidingStep(FrameState& state, int32_t playerPed);
