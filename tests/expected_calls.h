// What the game must see, written once for the tests, the benchmarks and the Windows loader: the
// start-up calls, an idle frame, the order in which each nearby-peds slot is asked about its
// social events, a line's playback (its calls and its trace), the way the call log shows a hashed
// name, and the wording of the simulated game's log lines.
//
// These are stated here independently of the plugin's own code, so that a change to the plugin
// that alters what the game sees fails against them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/social_events.h"
#include "sim/world/joaat.h"

namespace expected {

using Lines = std::vector<std::string>;

// The order in which the social pass asks the game about one slot's events: a ped greeting the
// player first, then a group greeting, the player's greeting, a defuse, an insult, the player's
// greeting again, a bump and a hog-tie.
constexpr std::array<SocialEventKind, 8> kAskOrder = {
    PedGreetedPlayer, GroupGreet, PlayerGreetedPed, DefusedByPlayer, InsultedByPlayer,
    PlayerGreetedPed, Bump,       PlayerHogtiedPed,
};

// The nearby-peds block has 31 ped slots after its capacity slot.
constexpr int kNearbySlots = 31;

// The game's hash of `name` as the call log shows it.
inline std::string HashHex(const std::string& name) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(JoaatHash(name)));
    return text;
}

// The game asked for the hash of `name`.
inline std::string HashCall(const std::string& name) {
    return "HashOfName(\"" + name + "\") -> " + HashHex(name);
}

// The speech parameters every line is played with.
constexpr const char* kSpeechParamsName = "speech_params_beat_spoken_normal";

// The speech request of one line, said by `ped` to `listener`.
inline std::string SpeechCall(int32_t ped, const std::string& line, const std::string& voice,
                              int32_t variation, int32_t listener) {
    return "PlayAmbientSpeech(" + std::to_string(ped) + ", {line=\"" + line + "\", voice=\"" +
           voice + "\", variation=" + std::to_string(variation) +
           ", params=" + HashHex(kSpeechParamsName) + ", listener=" + std::to_string(listener) +
           ", 1, 0})";
}

// The native calls of one playback by player ped `ped`, in order: the stop of the player's
// speech, then the line to `listener`.
inline Lines PlaybackCalls(int32_t ped, const std::string& line, const std::string& voice,
                           int32_t variation, int32_t listener) {
    const std::string player = "GetPlayerPed() -> " + std::to_string(ped);
    return {player, "StopScriptedSpeech(" + std::to_string(ped) + ", 0)",
            HashCall(kSpeechParamsName), player, SpeechCall(ped, line, voice, variation, listener)};
}

// The trace of a traced random draw (RandomIndex) that gave `drawn`.
inline std::string DrawTrace(int64_t drawn) {
    return "Returned Random Number: " + std::to_string(drawn);
}

// The trace of one playback whose entry draw gave `entry`; the variation draw is not traced.
inline Lines PlaybackTrace(uint32_t entry, const std::string& line, const std::string& voice,
                           int32_t variation) {
    return {DrawTrace(entry), "VoiceLine " + line, "VoiceName " + voice,
            "Varation " + std::to_string(variation)};
}

// The simulated game's log lines as the tests read them back (sim::LogEntry): a trace line, a host
// request and a random draw; a call stands as it is decoded.
inline std::string TraceLogLine(const std::string& text) {
    return "trace: " + text;
}
inline std::string HostLogLine(const std::string& text) {
    return "host: " + text;
}
inline std::string DrawLogLine(const std::string& text) {
    return "draw: " + text;
}
// A draw as the world words it: "below 8 -> 1 (forced)".
inline std::string DrawWords(uint32_t bound, uint32_t result, bool forced) {
    return "below " + std::to_string(bound) + " -> " + std::to_string(result) +
           (forced ? " (forced)" : "");
}

// One ask of the social pass, answered `result`.
inline std::string SocialEventAsk(int32_t ped, int32_t kind, int32_t result) {
    return "HasSocialEvent(" + std::to_string(ped) + ", 0, " + std::to_string(kind) + ", 1) -> " +
           std::to_string(result);
}

// The first `asked` asks of one slot, in the ask order, each answered 1 when its kind is among
// those the game reports for `ped`: a slot's asks up to the answer that ends them.
inline Lines SlotAsks(int32_t ped, std::initializer_list<SocialEventKind> reported, size_t asked) {
    Lines asks;
    for (size_t index = 0; index < asked && index < kAskOrder.size(); ++index) {
        const SocialEventKind kind = kAskOrder[index];
        const bool isReported = std::find(reported.begin(), reported.end(), kind) != reported.end();
        asks.push_back(SocialEventAsk(ped, kind, isReported ? 1 : 0));
    }
    return asks;
}

// A slot whose ped has nothing reported: the eight asks, all answered 0.
inline Lines QuietSlot(int32_t ped) {
    Lines asks;
    for (SocialEventKind kind : kAskOrder) {
        asks.push_back(SocialEventAsk(ped, kind, 0));
    }
    return asks;
}

// The social pass over `slotPeds` (slot 1 first) with nothing reported.
inline Lines QuietSocialPass(const std::vector<int32_t>& slotPeds) {
    Lines calls;
    for (int32_t ped : slotPeds) {
        const Lines slot = QuietSlot(ped);
        calls.insert(calls.end(), slot.begin(), slot.end());
    }
    return calls;
}

// `first` followed by `second`.
inline Lines Concat(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A call without the result the game answered (the title card's text handles differ per card).
inline std::string WithoutResult(const std::string& call) {
    return call.substr(0, call.find(" -> "));
}

inline Lines WithoutResults(const Lines& calls) {
    Lines stripped;
    for (const std::string& call : calls) {
        stripped.push_back(WithoutResult(call));
    }
    return stripped;
}

// The title card with `line` under "Brimmaloch", without the text handles the game answers.
inline Lines CardCalls(const std::string& line) {
    return {"MakeVarString(10, \"LITERAL_STRING\", \"Brimmaloch\")",
            "MakeVarString(10, \"LITERAL_STRING\", \"" + line + "\")",
            "ShowTitleCard({1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, \"Brimmaloch\", \"" +
                line + "\", 0, 0, 0, 0, 0}, 1, 1)"};
}

// The start-up, once, before the first pass: the title card and the call on the player ped, with
// the simulated game's first text handles (0x5000 and 0x5001) and player ped 1.
inline Lines StartupCalls() {
    return {
        "MakeVarString(10, \"LITERAL_STRING\", \"Brimmaloch\") -> 0x5000",
        "MakeVarString(10, \"LITERAL_STRING\", \"by Quillith\") -> 0x5001",
        "ShowTitleCard({1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, \"Brimmaloch\", \"by "
        "Quillith\", 0, 0, 0, 0, 0}, 1, 1)",
        "GetPlayerPed() -> 1",
        "PedCall77FF8D35(1, 12, 0)",
    };
}

// The first call of every start of the script, without the text handle the game answers: the
// title card's first text.
inline std::string StartupOpening() {
    return WithoutResult(StartupCalls().front());
}

// The sample at the top of every pass, for player ped 1 and player 0, on foot.
inline Lines SampleCalls() {
    return {
        "GetPlayerPed() -> 1",  "GetPlayerId() -> 0",
        "GetPlayerPed() -> 1",  "GetNearbyPeds(1, &block, -1, -1)",
        "IsPedOnMount(1) -> 0",
    };
}

// The end of a pass with no fight and no target: the combat test, the two target queries and the
// player's own voice.
inline Lines UntargetedVoiceStepCalls() {
    return {
        "IsPedInCombat(1, 0) -> 0",
        "GetLockOnEntity(0, &block) -> 0",
        "GetFreeAimEntity(0, &block) -> 0",
        "SetAmbientVoiceName(1, \"sadie_adler\")",
    };
}

// The number of calls of a frame with nobody around and nothing targeted: the sample, the eight
// asks of each slot, the end of the pass.
constexpr size_t kIdleFrameCallCount = 257;

// A frame with nobody around and nothing targeted: kIdleFrameCallCount calls.
inline Lines IdleFrameCalls() {
    Lines calls = SampleCalls();
    const Lines social = QuietSocialPass(std::vector<int32_t>(kNearbySlots, 0));
    calls.insert(calls.end(), social.begin(), social.end());
    const Lines voice = UntargetedVoiceStepCalls();
    calls.insert(calls.end(), voice.begin(), voice.end());
    return calls;
}

}  // namespace expected
