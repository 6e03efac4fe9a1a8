/*
 * Turns the sprint and stop controls of a mounted player into spoken lines, each held back by a
 * latch and a time kept in FrameState between frames. Latches that have run out are cleared first,
 * so a line can come in the very step that frees it.
 */
#include "behaviour/riding.h"

#include "behaviour/voice_switches.h"
#include "catalogue/catalogue.h"
#include "game/controls.h"
#include "game/natives.h"
#include "speech/clock.h"
#include "speech/playback.h"
#include "speech/trace.h"

namespace {

void EndCooldowns(FrameState& state) {
    if (state.sprintLatch &&
        WholeSecondsSince(state.sprintLineTime, MonotonicNow()) > kSprintCooldownSeconds) {
        state.sprintLatch = false;
    }
    if (state.whoaLatch &&
        WholeSecondsSince(state.whoaLineTime, MonotonicNow()) > kWhoaCooldownSeconds) {
        state.whoaLatch = false;
    }
}

void UrgeHorseOn(FrameState& state) {
    if (ControlPressedThisFrame(0, HashOfName(control_name::HorseSprint)) != 0 &&
        !state.sprintLatch) {
        TraceLine("", state.sprintLatch);
        TraceLine(kSprintTrace);
        // The switch silences only the line: latch and time are set regardless. A press during the
        // cool-down is dropped, not saved for later.
        if (VoiceOn(VoiceKind::Riding)) {
            PlayRandomLine(giddyUpLines);
        }
        state.sprintLatch = true;
        state.sprintLineTime = MonotonicNow();
    }
}

void StopHorse(FrameState& state, int32_t playerPed) {
    const float speed = GetEntitySpeed(GetMountOf(playerPed));
    if (speed > kStopSpeed && ControlHeld(0, HashOfName(control_name::HorseStop)) != 0) {
        TraceLine(kStopHeldTrace);
        // Only a release ends the hold. Slowing below the speed limit and speeding up again with
        // the control still down goes on counting from the first start.
        if (!state.stopHoldActive) {
            state.stopHoldStart = MonotonicNow();
            state.stopHoldActive = true;
        }
        const int32_t held = WholeMillisecondsSince(state.stopHoldStart, MonotonicNow());
        TraceLine("", held);
        // A hold of 250 ms is still too short, 251 ms is enough. If the control stays held at
        // speed, the line comes again once its cool-down clears the latch.
        if (held > kStopHoldMilliseconds && !state.whoaLatch) {
            TraceLine(kWhoaTrace);
            if (VoiceOn(VoiceKind::Riding)) {
                PlayRandomLine(whoaLines);
            }
            state.whoaLineTime = MonotonicNow();
            state.whoaLatch = true;
        }
    }
    // A release seen in a frame without a mount is missed: the hold then stays active.
    if (ControlReleasedThisFrame(0, HashOfName(control_name::HorseStop)) != 0) {
        state.stopHoldActive = false;
    }
}

}  // namespace

void RunRidingStep(FrameState& state, int32_t playerPed) {
    EndCooldowns(state);
    UrgeHorseOn(state);
    StopHorse(state, playerPed);
}
