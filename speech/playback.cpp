#include "speech/playback.h"

#include <algorithm>
#include <string>

#include "game/natives.h"
#include "speech/listener.h"
#include "speech/random.h"
#include "speech/trace.h"

int32_t targetPed = 0;
uint64_t linesSpoken = 0;

void PlayRandomLine(CategoryView lines) {
    const VoiceLineEntry* const end = lines.entries + lines.count;
    const bool playable =
        lines.count != 0 && std::none_of(lines.entries, end, [](const VoiceLineEntry& entry) {
            return entry.Variations.empty();
        });
    if (!playable) {
        return;
    }
    // The new line cuts off whatever the player ped is saying.
    StopScriptedSpeech(GetPlayerPed(), 0);

    const int32_t entryIndex = RandomIndex(static_cast<uint32_t>(lines.count));
    const VoiceLineEntry& entry = lines.entries[static_cast<size_t>(entryIndex)];
    // The speech block points at the list's own texts: the game reads them during the speech
    // native, and the list does not change meanwhile.
    const std::string& line = entry.VoiceLine;
    const std::string& voice = entry.VoiceName;
    const int32_t variationIndex = DrawBelow(static_cast<uint32_t>(entry.Variations.size()));
    const int32_t variation = entry.Variations[static_cast<size_t>(variationIndex)];

    TraceLine(kLineTrace, line);
    TraceLine(kVoiceTrace, voice);
    TraceLine(kVariationTrace, variation);

    SpeechParams params{};
    params.line = line.c_str();
    params.voice = voice.c_str();
    params.variation = variation;
    params.paramsHash = HashOfName("speech_params_beat_spoken_normal");
    params.listener = targetPed;
    params.optionA = 1;
    params.optionB = 0;
    PlayAmbientSpeech(GetPlayerPed(), &params);
    ++linesSpoken;
}
