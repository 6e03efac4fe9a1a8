// The [Voice] switches as Brimmaloch.ini has them, one row each: its key, its comment in the
// file and the trace lines of the answers whose lines it silences. The settings' reader, their
// log line, the shipped Brimmaloch.ini and the simulator's "silent" reasons all follow from the
// rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "behaviour/greetings.h"
#include "behaviour/lock_on.h"
#include "behaviour/reactions.h"
#include "behaviour/riding.h"
#include "behaviour/voice_switches.h"

// An answer's trace line: the plugin traces it also with its kind switched off.
struct SilencedAnswer {
    const char* trace = nullptr;
    bool prefix = false;  // the line goes on with a number
    // An answer that speaks only when the draw right before its trace line, below drawBound,
    // gives drawSpeaks; 0: it always speaks.
    uint32_t drawBound = 0;
    uint32_t drawSpeaks = 0;
};

struct VoiceSwitchRow {
    VoiceKind kind = VoiceKind::Riding;
    const char* key = nullptr;      // under [Voice]
    const char* comment = nullptr;  // its lines in Brimmaloch.ini, without their "; "
    // The answers whose lines it silences; the rest of the array is empty.
    std::array<SilencedAnswer, 5> silences;
};

inline constexpr VoiceSwitchRow kVoiceSwitches[] = {
    {VoiceKind::Riding,
     "Riding",
     "Urging the horse on, and holding the stop control at speed (giddy-up and whoa).",
     {{{kSprintTrace}, {kWhoaTrace}}}},
    {VoiceKind::Greetings,
     "Greetings",
     "Answers when you greet someone or someone greets you (morning, evening, camp members, "
     "goodbyes and bedtime).",
     {{{kGreetStageTrace, true}}}},
    {VoiceKind::Reactions,
     "Reactions",
     "Answers to insults and to the antagonize prompt's marked greeting, excuses after defusing, "
     "and remarks when someone bumps into you.",
     {{{kInsultStageTrace, true}, {kDefuseTrace}, {kBumpTrace, false, kBumpRemarkOneIn, 1}}}},
    {VoiceKind::LockOnPrompts,
     "LockOnPrompts",
     "The lock-on prompts: threatening, robbing, calling out to riders, and dismissing with the "
     "positive prompt.",
     {{{kThreatenTrace}, {kDismissTrace}, {kSendOffTrace}, {kRobTrace}, {kCalloutTrace}}}},
    // Silences no answer of hers: it lets the voice step rename and stop the game's own speech.
    {VoiceKind::QuietGameVoice,
     "QuietGameVoice",
     "Keeps the game's own speech on your character quiet: sets its voice to sadie_adler (arthur "
     "while you target someone) and stops it in combat, while you target someone and for six "
     "seconds after each lock-on prompt. false: Brimmaloch leaves your character's voice and the "
     "game's own chatter to the game, also when you switch Sadie off; each of Sadie's lines still "
     "first stops what the game's scripts have your character saying.",
     {}},
};

inline constexpr size_t kVoiceSwitchCount = sizeof kVoiceSwitches / sizeof kVoiceSwitches[0];

constexpr bool RowsFollowTheKinds() {
    if (kVoiceSwitchCount != kVoiceKindCount) {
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
