// Speaking a line: the one service every spoken reaction ends in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue/voice_line.h"
#include "game/native_list.h"

// The block the game's speech native reads. The game declares it as eight 8-byte slots, so it may
// read all 64 bytes: the last slot is kept zero. 32-bit values sit in the low half of their slot;
// the high halves stay zero.
struct SpeechParams {
    const char* line;
    const char* voice;
    int32_t variation;
    int32_t variationHigh;
    int32_t paramsHash;
    int32_t paramsHashHigh;
    int32_t listener;
    int32_t listenerHigh;
    int32_t optionA;
    int32_t optionAHigh;
    int32_t optionB;
    int32_t optionBHigh;
    uint64_t reserved;
};

static_assert(sizeof(void*) == 8, "the game's speech block holds 64-bit addresses");
static_assert(sizeof(SpeechParams) == 64, "the game reads eight 8-byte slots");
static_assert(sizeof(SpeechParams) == NativeBlockBytes(NativeId::PlayAmbientSpeech, 1),
              "the list of natives gives the speech block's size");
static_assert(SignatureOf(NativeId::PlayAmbientSpeech).args[1].textSlots ==
                  (uint64_t{1} << offsetof(SpeechParams, line) / 8 |
                   uint64_t{1} << offsetof(SpeechParams, voice) / 8),
              "the list of natives gives the slots of the line's and the voice's names");

// Traced before each line is said, each followed by its value: the line, the voice and the
// variation.
inline constexpr char kLineTrace[] = "VoiceLine ";
inline constexpr char kVoiceTrace[] = "VoiceName ";
inline constexpr char kVariationTrace[] = "Varation ";

// Stops the player's current speech, picks an entry of `lines` and one of its variations at
// random and has the player ped say it to `targetPed`. The list is read in place and left as it
// was. An empty list, or an entry without variations, plays nothing.
void PlayRandomLine(CategoryView lines);

// The lines handed to the game since the library was loaded, for the log.
extern uint64_t linesSpoken;
