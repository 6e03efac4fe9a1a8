#include "behaviour/own_voice.h"

#include "behaviour/voice_switches.h"
#include "game/natives.h"
#include "speech/clock.h"
#include "speech/trace.h"

namespace {

// With [Voice] QuietGameVoice off the step asks and reports as always, but leaves the game's own
// speech and voice as the game has them.
void Stop(int32_t playerPed, void (*stop)(int32_t ped, int32_t flags)) {
    if (voiceSwitches.quietGameVoice) {
        stop(playerPed, 0);
    }
}

void SetVoice(int32_t playerPed, const char* voice) {
    if (voiceSwitches.quietGameVoice) {
        SetAmbientVoiceName(playerPed, voice);
    }
}

void StopAmbientSpeechIfPlaying(int32_t playerPed) {
    if (IsAmbientSpeechPlaying(playerPed) != 0) {
        TraceLine(kAmbientCutTrace);
        Stop(playerPed, StopAmbientSpeech);
    }
}

}  // namespace

bool RunVoiceStep(int32_t playerPed, int64_t lastInteractTime) {
    // Right after an interaction the game's own chatter would talk over the answer.
    const int32_t seconds = WholeSecondsSince(lastInteractTime, MonotonicNow());
    if (seconds <= kSpeechWindowSeconds && IsAmbientSpeechPlaying(playerPed) != 0) {
        TraceLine(kWindowCutTrace, seconds);
        Stop(playerPed, StopAmbientSpeech);
    }
    if (IsPedInCombat(playerPed, 0) != 0) {
        SetVoice(playerPed, "sadie_adler");
        StopAmbientSpeechIfPlaying(playerPed);
        if (IsScriptedSpeechPlaying(playerPed) != 0) {
            TraceLine(kScriptedCutTrace);
            Stop(playerPed, StopScriptedSpeech);
        }
        return false;
    }
    return true;
}

void SetVoiceWithoutTarget(int32_t playerPed) { SetVoice(playerPed, "sadie_adler"); }

void SetVoiceWhileTargeting(int32_t playerPed) {
    SetVoice(playerPed, "arthur");
    StopAmbientSpeechIfPlaying(playerPed);
}
