/*
 * Keeps the game's own speech for the player ped from talking over the plugin's lines, by renaming
 * the ped's ambient voice and stopping speech that is playing. RunVoiceStep comes first in a
 * frame; only when it returns true can the lock-on step go on to call a voice setter.
 */
#include "behaviour/own_voice.h"

#include "behaviour/voice_switches.h"
#include "game/natives.h"
#include "speech/clock.h"
#include "speech/trace.h"

namespace {

void StopAmbientSpeechIfPlaying(int32_t playerPed) {
    if (IsAmbientSpeechPlaying(playerPed) != 0) {
        TraceLine(kAmbientCutTrace);
        StopAmbientSpeech(playerPed, 0);
    }
}

}  // namespace

bool RunVoiceStep(int32_t playerPed, int64_t lastInteractTime) {
    const bool quiet = VoiceOn(VoiceKind::QuietGameVoice);
    // Right after an interaction the game's own chatter would talk over the answer.
    const int32_t seconds = WholeSecondsSince(lastInteractTime, MonotonicNow());
    // Truncation stretches the limit of 5: 5.9 s counts as 5 and still cuts, 6.0 s counts as 6 and
    // does not.
    if (quiet && seconds <= kSpeechWindowSeconds && IsAmbientSpeechPlaying(playerPed) != 0) {
        TraceLine(kWindowCutTrace, seconds);
        StopAmbientSpeech(playerPed, 0);
    }
    if (IsPedInCombat(playerPed, 0) != 0) {
        if (quiet) {
            SetAmbientVoiceName(playerPed, "sadie_adler");
            StopAmbientSpeechIfPlaying(playerPed);
            if (IsScriptedSpeechPlaying(playerPed) != 0) {
                TraceLine(kScriptedCutTrace);
                StopScriptedSpeech(playerPed, 0);
            }
        }
        // Returned with the switch off too, so combat holds back the lock-on prompts either way.
        return false;
    }
    return true;
}

void SetVoiceWithoutTarget(int32_t playerPed) {
    if (VoiceOn(VoiceKind::QuietGameVoice)) {
        SetAmbientVoiceName(playerPed, "sadie_adler");
    }
}

void SetVoiceWhileTargeting(int32_t playerPed) {
    if (VoiceOn(VoiceKind::QuietGameVoice)) {
        SetAmbientVoiceName(playerPed, "arthur");
        StopAmbientSpeechIfPlaying(playerPed);
    }
}
