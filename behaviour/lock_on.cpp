#include "behaviour/lock_on.h"

#include "behaviour/own_voice.h"
#include "behaviour/voice_switches.h"
#include "catalogue/catalogue.h"
#include "game/controls.h"
#include "game/natives.h"
#include "speech/clock.h"
#include "speech/listener.h"
#include "speech/playback.h"
#include "speech/random.h"
#include "speech/trace.h"

namespace {

// Every prompt is answered as always; only its line stays unsaid while the prompts are switched
// off.
void PlayPromptLine(const CategoryList& lines) {
    if (VoiceOn(VoiceKind::LockOnPrompts)) {
        PlayRandomLine(lines);
    }
}

bool Pressed(const char* control) {
    return ControlPressedThisFrame(0, HashOfName(control)) != 0;
}

// The lock-on target, or else the free-aim target. The game writes the entity into an 8-byte
// slot; the handle is its low half. Returns false when the player has no target.
bool FindTarget(int32_t playerId, int32_t& targetEntity) {
    uint64_t entitySlot = 0;
    static_assert(sizeof entitySlot == NativeBlockBytes(NativeId::GetLockOnEntity, 1) &&
                      sizeof entitySlot == NativeBlockBytes(NativeId::GetFreeAimEntity, 1),
                  "the list of natives gives the entity slot's size");
    if (GetLockOnEntity(playerId, &entitySlot) == 0 &&
        GetFreeAimEntity(playerId, &entitySlot) == 0) {
        return false;
    }
    targetEntity = static_cast<int32_t>(static_cast<uint32_t>(entitySlot));
    return true;
}

// Rob prompt on a target the game lets the player threaten. Returns whether it answered.
bool Threaten(FrameState& state, int32_t playerId) {
    if (!Pressed(kRobPrompt) || PedPlayerTestE33F98BD(targetPed, playerId, 0) == 0) {
        return false;
    }
    state.lastInteractTime = MonotonicNow();
    const int32_t drawn = RandomIndex(3);
    const CategoryList* lines = &threatenLines;
    if (PedTest6D9F5FAA(targetPed) != 0) {
        // One time in three, a comment on the knockout.
        if (drawn == 1) {
            lines = &postKnockoutLines;
        }
    } else if (IsPedFleeing(targetPed) != 0) {
        lines = &playerFleeingLines;
    }
    PlayPromptLine(*lines);
    TraceLine(kThreatenTrace);
    return true;
}

bool MaySendOff(int32_t playerId) {
    return PedTest331550B2(targetPed, 0) == 1 && PedPlayerTestA454D234(targetPed, playerId) == 0 &&
           PedTest57779B55(targetPed) == 0 && PedTest77525BBF(targetPed) == 0 &&
           IsPedFleeing(targetPed) == 0;
}

// Positive prompt. Returns whether it was pressed; a press opens the speech window even when
// nothing is said.
bool Dismiss(FrameState& state, int32_t playerId) {
    if (!Pressed(kPositivePrompt)) {
        return false;
    }
    state.lastInteractTime = MonotonicNow();
    if (PedPlayerTestE33F98BD(targetPed, playerId, 0) != 0) {
        PlayPromptLine(defuseLines);
        TraceLine(kDismissTrace);
    } else if (MaySendOff(playerId)) {
        PlayPromptLine(defuseLines);
        TraceLine(kSendOffTrace);
    }
    return true;
}

// Rob prompt on a target that could not be threatened: rob someone on foot, call out to a rider.
bool RobOrCallOut(FrameState& state) {
    if (!Pressed(kRobPrompt)) {
        return false;
    }
    state.lastInteractTime = MonotonicNow();
    const bool onFoot = IsPedInAnyVehicle(targetPed, 1) == 0 && IsPedOnMount(targetPed) == 0;
    if (onFoot || PedTest331550B2(targetPed, 0) != 0) {
        TraceLine(kRobTrace);
        PlayPromptLine(lootBodyLines);
    } else {
        TraceLine(kCalloutTrace);
        PlayPromptLine(slowDownLines);
    }
    return true;
}

// Negative prompt: nothing is said now; the next greeting is answered as an insult.
void Antagonize(FrameState& state) {
    if (Pressed(kNegativePrompt)) {
        TraceLine(kAntagonizeTrace);
        state.antagonizeMark = "F";
    }
}

}  // namespace

void RunLockOnStep(FrameState& state, int32_t playerPed, int32_t playerId) {
    int32_t targetEntity = 0;
    if (!FindTarget(playerId, targetEntity)) {
        SetVoiceWithoutTarget(playerPed);
        return;
    }
    // A horse or an object: the prompts are not for it, and the voice stays as it was.
    if (IsEntityPed(targetEntity) != 1) {
        return;
    }
    targetPed = PedFromEntity(targetEntity);
    SetVoiceWhileTargeting(playerPed);
    if (IsPedHuman(targetPed) != 1) {
        return;
    }
    if (Threaten(state, playerId) || Dismiss(state, playerId) || RobOrCallOut(state)) {
        return;
    }
    Antagonize(state);
}
