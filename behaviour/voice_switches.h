// Which kinds of Sadie's lines are played, and whether the game's own speech on the player is
// kept quiet ([Voice] in Brimmaloch.ini). A kind switched off changes nothing but its playback:
// every step still asks the game the same, decides, counts and marks as with all on, so that
// switching it back on resumes exactly where the game is.
//
// Each switch is a VoiceKind here and a row of voice_switch_rows.h, which the settings and the
// simulator's views read; the reaction checks its own switch with VoiceOn. Every switch is on
// by default: with no Brimmaloch.ini Sadie says every kind of line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The switches, in the file's order: each names its row. Count is none: it counts them.
enum class VoiceKind : uint8_t {
    Riding,
    Greetings,
    Reactions,
    LockOnPrompts,
    QuietGameVoice,
    Count
};

inline constexpr size_t kVoiceKindCount = static_cast<size_t>(VoiceKind::Count);

constexpr std::array<bool, kVoiceKindCount> AllVoiceSwitchesOn() {
    std::array<bool, kVoiceKindCount> on{};
    for (bool& kind : on) {
        kind = true;
    }
    return on;
}

// Each switch on or off, by its kind.
struct VoiceSwitches {
    std::array<bool, kVoiceKindCount> on = AllVoiceSwitchesOn();

    bool operator[](VoiceKind kind) const { return on[static_cast<size_t>(kind)]; }
    bool& operator[](VoiceKind kind) { return on[static_cast<size_t>(kind)]; }
};

// Set on the script fibre at start and on reload; read there by the steps.
inline VoiceSwitches voiceSwitches;

inline bool VoiceOn(VoiceKind kind) {
    return voiceSwitches[kind];
}
