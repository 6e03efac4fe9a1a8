// Which kinds of Sadie's lines are played, and whether the game's own speech on the player is
// kept quiet ([Voice] in Brimmaloch.ini). A kind switched off changes nothing but its playback:
// every step still asks the game the same, decides, counts and marks as with all on, so that
// switching it back on resumes exactly where the game is.
//
// A switch is one row of kVoiceSwitches: its key, its default, its comment in Brimmaloch.ini and
// the trace lines of the answers it silences. The settings' reader, their log line, the shipped
// Brimmaloch.ini and the simulator's "silent" reasons all follow from the rows; the reaction
// checks its own switch with VoiceOn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "behaviour/greetings.h"
#include "behaviour/lock_on.h"
#include "behaviour/reactions.h"
#include "behaviour/riding.h"

// The switches, in the file's order: each names its row. Count is none: it counts them.
enum class VoiceKind : uint8_t {
    Riding,
    Greetings,
    Reactions,
    LockOnPrompts,
    QuietGameVoice,
    Count
};

// An answer's trace line: the plugin traces it also with its kind switched off.
struct SilencedAnswer {
    const char* trace = nullptr;
    bool prefix = false;  // the line goes on with a number
};

struct VoiceSwitchRow {
    VoiceKind kind;
    const char* key;  // under [Voice]
    bool byDefault;
    const char* comment;  // its lines in Brimmaloch.ini, without their "; "
    // The answers whose lines it silences; the rest of the array is empty.
    std::array<SilencedAnswer, 5> silences;
};

inline constexpr VoiceSwitchRow kVoiceSwitches[] = {
    {VoiceKind::Riding,
     "Riding",
     true,
     "Urging the horse on, and holding the stop control at speed (giddy-up and whoa).",
     {{{kSprintTrace}, {kWhoaTrace}}}},
    {VoiceKind::Greetings,
     "Greetings",
     true,
     "Answers when you greet someone or someone greets you (morning, evening, camp members, "
     "goodbyes and bedtime).",
     {{{kGreetStageTrace, true}}}},
    {VoiceKind::Reactions,
     "Reactions",
     true,
     "Answers to insults and to the antagonize prompt's marked greeting, excuses after defusing, "
     "and remarks when someone bumps into you.",
     {{{kInsultStageTrace, true}, {kDefuseTrace}}}},
    {VoiceKind::LockOnPrompts,
     "LockOnPrompts",
     true,
     "The lock-on prompts: threatening, robbing, calling out to riders, and dismissing with the "
     "positive prompt.",
     {{{kThreatenTrace}, {kDismissTrace}, {kSendOffTrace}, {kRobTrace}, {kCalloutTrace}}}},
    // Silences no answer of hers: it lets the voice step rename and stop the game's own speech.
    {VoiceKind::QuietGameVoice,
     "QuietGameVoice",
     true,
     "Keeps the game's own speech on your character quiet: sets its voice to sadie_adler (arthur "
     "while you target someone) and stops it in combat, while you target someone and for six "
     "seconds after each lock-on prompt. false: Brimmaloch leaves your character's own voice and "
     "speech to the game, also when you switch Sadie off.",
     {}},
};

inline constexpr size_t kVoiceSwitchCount = sizeof kVoiceSwitches / sizeof kVoiceSwitches[0];

constexpr bool RowsFollowTheKinds() {
    if (kVoiceSwitchCount != static_cast<size_t>(VoiceKind::Count)) {
        return false;
    }
    for (size_t index = 0; index < kVoiceSwitchCount; ++index) {
        if (static_cast<size_t>(kVoiceSwitches[index].kind) != index) {
            return false;
        }
    }
    return true;
}
static_assert(RowsFollowTheKinds(), "each VoiceKind has its row, in the enum's order");

constexpr std::array<bool, kVoiceSwitchCount> VoiceSwitchDefaults() {
    std::array<bool, kVoiceSwitchCount> defaults{};
    for (size_t index = 0; index < kVoiceSwitchCount; ++index) {
        defaults[index] = kVoiceSwitches[index].byDefault;
    }
    return defaults;
}

// Each switch on or off, by its kind.
struct VoiceSwitches {
    std::array<bool, kVoiceSwitchCount> on = VoiceSwitchDefaults();

    bool operator[](VoiceKind kind) const { return on[static_cast<size_t>(kind)]; }
    bool& operator[](VoiceKind kind) { return on[static_cast<size_t>(kind)]; }
};

// Set on the script fibre at start and on reload; read there by the steps.
inline VoiceSwitches voiceSwitches;

inline bool VoiceOn(VoiceKind kind) {
    return voiceSwitches[kind];
}
