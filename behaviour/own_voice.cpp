#include "behaviour/own_voice.h"

#include "game/natives.h"
#include "speech/clock.h"
#include "speech/trace.h"

namespace {

constexpr int32_t kSpeechWindowSeconds = 5;  // open while at most this many whole seconds passed

void StopAmbientSpeechIfPlaying(int32_t playerPed) {
    if (IsAmbientSpeechPlaying(playerPed) != 0) {
        TraceLine("stopped ambinet speech");
        StopAmbientSpeech(playerPed, 0);
    }
}

}  // namespace

bool RunVoiceStep(int32_t playerPed, int64_t lastInteractTime) {
    // Right after an interaction the game's own chatter would talk over the answer.
    const int32_t seconds = WholeSecondsSince(lastInteractTime, MonotonicNow());
    if (seconds <= kSpeechWindowSeconds && IsAmbientSpeechPlaying(playerPed) != 0) {
        TraceLine("stopped, time since last itneract: ", seconds);
        StopAmbientSpeech(playerPed, 0);
    }
    if (IsPedInCombat(playerPed, 0) != 0) {
        SetAmbientVoiceName(playerPed, "sadie_adler");
        StopAmbientSpeechIfPlaying(playerPed);
        if (IsScriptedSpeechPlaying(playerPed) != 0) {
            TraceLine("stopped scripted speech");
            StopScriptedSpeech(playerPed, 0);
        }
        return false;
    }
    return true;
}

void SetVoiceWithoutTarget(int32_t playerPed) { SetAmbientVoiceName(playerPed, "sadie_adler"); }

void SetVoiceWhileTargeting(int32_t playerPed) {
    SetAmbientVoiceName(playerPed, "arthur");
    StopAmbientSpeechIfPlaying(playerPed);
}
