// Lock-on interactions: the rob prompt threatens the target, robs it or calls out to it; the
// positive prompt sends it off with a defusing line; the negative prompt says nothing but makes
// the next greeting of any ped an insult. The target is also the listener of every line.
#pragma once

#include <cstdint>

#include "behaviour/frame_state.h"
#include "game/controls.h"

// The prompts. A press of the rob or the positive prompt that the step sees is an interaction:
// it opens the speech window (own_voice.h), whether or not a line is said.
inline constexpr const auto& kRobPrompt = control_name::InteractLockOnRob;
inline constexpr const auto& kPositivePrompt = control_name::InteractLockOnPos;
inline constexpr const auto& kNegativePrompt = control_name::InteractLockOnNeg;

// The trace of each answer.
inline constexpr char kThreatenTrace[] = "threaten";
inline constexpr char kDismissTrace[] = "dismiss";
inline constexpr char kSendOffTrace[] = "dismiss2";
inline constexpr char kRobTrace[] = "rob";
inline constexpr char kCalloutTrace[] = "callout";
inline constexpr char kAntagonizeTrace[] = "antagonize ";  // the next greeting is an insult

void RunLockOnStep(FrameState& state, int32_t playerPed, int32_t playerId);
