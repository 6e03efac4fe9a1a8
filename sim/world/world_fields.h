// The world's state that the simulated game keeps and a scenario frame's "state" sets, and its
// rows: one row per field names the field once, with its scenario key, the native that asks it,
// the transcript's words and its kind. The scenario reader and writer, the schema, the transcript
// (sim/scenario/frame_fields.cpp), the scenario world's and the hostile world's answers
// (sim/answers/scenario_answers.cpp, sim/answers/hostile_world.cpp) and the import of a recording
// (sim/replay/recording_import.cpp) all go by the rows and their kind. To add a field of a kind
// that exists: a member of WorldFields, a row in kWorldRows, and its native in game/native_list.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "behaviour/frame_state.h"
#include "game/native_list.h"
#include "sim/world/ped_fields.h"

namespace sim {

// A target the player aims at: a ped's handle, a non-ped entity's handle, or 0 for none.
struct Target {
    int32_t entity = 0;
    bool writesSlot = true;  // false: the game reports a target but leaves the slot alone
};

// Whether two answers are the same: a target by its entity and its slot's write, a speed by its
// value, NaN the same NaN.
inline bool SameTarget(const Target& left, const Target& right) {
    return left.entity == right.entity && left.writesSlot == right.writesSlot;
}
inline bool SameSpeed(float left, float right) {
    return left == right || (left != left && right != right);
}

// The world's state that has rows below. A frame's timeline keeps a copy of it.
struct WorldFields {
    int32_t playerPed = 1;               // the player's own ped, the one the plugin speaks for
    int32_t playerId = 0;                // the player's id, to whom the peds report their events
    YesNo playerOnMount = 0;             // the player sits on a horse
    int32_t mount = 0;                   // the horse the player rides
    float mountSpeed = 0.0F;             // how fast the horse runs (any float the game answers)
    YesNo playerInCombat = 0;            // the player is in a fight
    YesNo ambientSpeechPlaying = 0;      // the game's own ambient speech plays on the player's ped
    YesNo scriptedSpeechPlaying = 0;     // scripted speech (a story line) plays on the player's ped
    int32_t hour = 12;                   // the game's time of day: the hour, as the game answers it
    int32_t minute = 0;                  // and the minute
    std::vector<int32_t> nearby;         // the peds around the player, in the game's slot order
    Target lockOn;                       // what the player locks on to
    Target freeAim;                      // what the player aims at freely
    std::set<std::string> controlsHeld;  // the controls held down, by name
};

// How a field's value is read from a scenario, written, described, told, answered and read back
// from a recording: one kind per shape of value (each kind's words are at its row maker below).
// The first are WorldFields', Ped a ped's (sim::Ped), which a scenario's "peds" set.
enum class FieldKind : uint8_t {
    Handle,
    Flag,
    Reference,
    Speed,
    Clock,
    Handles,
    Target,
    Controls,
    Ped,  // a ped's field, of one of the kinds below
};
enum class PedKind : uint8_t { Name, Text, Flag, Test, Note };

// One field of WorldFields or of a ped. The member's pointer of its kind's type is set, the
// others are null.
struct WorldRow {
    const char* key = "";  // the state's JSON key (a handle's: inside the state's "player")
    // The transcript's words: a yes's, a value's prefix or a list's verb, and a no's or none's.
    const char* told = "";
    const char* toldNone = "";
    int32_t WorldFields::*number = nullptr;  // Handle, Flag, Reference, and the Clock's hour
    float WorldFields::*speed = nullptr;
    std::vector<int32_t> WorldFields::*handles = nullptr;
    Target WorldFields::*target = nullptr;
    std::set<std::string> WorldFields::*controls = nullptr;
    // A Reference's yes that it is answered while; a Speed's entity it is the speed of; the
    // Clock's minute.
    int32_t WorldFields::*other = nullptr;
    // A ped's member; a ped's Flag's `number` is the field that answers for the player's own ped.
    std::string Ped::*pedText = nullptr;  // Name, Text
    YesNo Ped::*pedNumber = nullptr;      // Flag, Test
    const char* description = "";         // for a ped's schema; empty: none
    // Handles: the most a scenario gives, and what they are in the message.
    std::size_t most = 0;
    const char* what = "";
    FieldKind kind = FieldKind::Flag;
    PedKind ped = PedKind::Note;               // a Ped field's kind
    NativeId native = NativeId::GetPlayerPed;  // the native that asks it
    bool asked = true;                         // false: no native asks it
    // The Clock's second native, the minutes.
    NativeId otherNative = NativeId::GetPlayerPed;
    bool hasOtherNative = false;
    // A Flag of the player's speech: the plugin's stop call that ends it.
    NativeId stop = NativeId::GetPlayerPed;
    bool hasStop = false;
};

// The largest speed a scenario may give, either way: the largest float, as the game may answer.
constexpr double kMountSpeedMax = 3.4028234663852886e38;
// The most nearby peds a scenario may give: as many as the plugin asks the game for.
constexpr std::size_t kScenarioMaxNearby = NearbyPeds::kCapacity;

// A row's kind, key, native and words; each kind's maker below sets its member.
constexpr WorldRow Row(FieldKind kind, const char* key, NativeId native, const char* told = "",
                       const char* toldNone = "") {
    WorldRow row;
    row.kind = kind;
    row.key = key;
    row.native = native;
    row.told = told;
    row.toldNone = toldNone;
    return row;
}

// The player's own handles, the members of the state's "player" object: told together as
// kPlayerWords when a frame gives any. A recorded answer is the result's low 32 bits.
constexpr const char* kPlayerKey = "player";
constexpr const char* kPlayerWords = "the player changes";
constexpr WorldRow HandleRow(int32_t WorldFields::*member, const char* key, NativeId native) {
    WorldRow row = Row(FieldKind::Handle, key, native);
    row.number = member;
    return row;
}

// A yes or no (YesNo: the game's number, 0 or 1 or another), 0 at first, that `native` asks of
// the player's ped; told as `whenTrue` or `whenFalse`. A recorded answer is the low 32 bits.
constexpr WorldRow FlagRow(YesNo WorldFields::*member, const char* key, NativeId native,
                           const char* whenTrue, const char* whenFalse) {
    WorldRow row = Row(FieldKind::Flag, key, native, whenTrue, whenFalse);
    row.number = member;
    return row;
}
constexpr WorldRow StoppedBy(WorldRow row, NativeId stop) {
    row.stop = stop;
    row.hasStop = true;
    return row;
}

// A handle, 0 at first, that `native` answers of the player's ped while `whileYes` is yes; a
// recorded answer other than 0 is it. Untold.
constexpr WorldRow ReferenceRow(int32_t WorldFields::*member, const char* key, NativeId native,
                                YesNo WorldFields::*whileYes) {
    WorldRow row = Row(FieldKind::Reference, key, native);
    row.number = member;
    row.other = whileYes;
    return row;
}

// A speed, 0 at first, any float (NaN and the infinities too, which the game may answer), that
// `native` answers of the entity `of` holds; told as "words SPEED". A recorded answer is the
// float in the result's low 32 bits.
constexpr WorldRow SpeedRow(float WorldFields::*member, const char* key, NativeId native,
                            int32_t WorldFields::*of, const char* words) {
    WorldRow row = Row(FieldKind::Speed, key, native, words);
    row.speed = member;
    row.other = of;
    return row;
}

// The game's time of day, written "HH:MM" (or as the two numbers, for a game that answers past
// 23:59); told as "words HH:MM" after frame 1. Recorded answers are each native's low 32 bits.
constexpr WorldRow ClockRow(int32_t WorldFields::*hour, int32_t WorldFields::*minute,
                            const char* key, NativeId hourNative, NativeId minuteNative,
                            const char* words) {
    WorldRow row = Row(FieldKind::Clock, key, hourNative, words);
    row.otherNative = minuteNative;
    row.hasOtherNative = true;
    row.number = hour;
    row.other = minute;
    return row;
}

// A list of peds' handles (or names), at most `most` (`what` in the message), empty at first;
// the game writes them into the block `native` fills. Told as "whenSome: a, b" or `whenNone`.
// The reader keeps the list to warn of events from peds that are not nearby. A recording's
// block, as the game wrote it, reads back in the plugin's 32-bit slots.
constexpr WorldRow HandlesRow(std::vector<int32_t> WorldFields::*member, const char* key,
                              NativeId native, std::size_t most, const char* what,
                              const char* whenSome, const char* whenNone) {
    WorldRow row = Row(FieldKind::Handles, key, native, whenSome, whenNone);
    row.handles = member;
    row.most = most;
    row.what = what;
    return row;
}

// What the player aims at (a handle, or {"entity": ..., "writesSlot": false}); `native` writes
// it into its slot. Told as "verb TARGET" or `lost`. A recorded report is the result's low 32
// bits; the entity is the slot's low 32 bits when the game wrote it.
constexpr WorldRow TargetRow(Target WorldFields::*member, const char* key, NativeId native,
                             const char* verb, const char* lost) {
    WorldRow row = Row(FieldKind::Target, key, native, verb, lost);
    row.target = member;
    return row;
}

// A set of controls by name, empty at first; `native` asks whether one is in it. Told as "verb
// A, B" or `none`. A recorded answer (low 32 bits) other than 0 puts the control in the set.
constexpr WorldRow ControlsRow(std::set<std::string> WorldFields::*member, const char* key,
                               NativeId native, const char* verb, const char* none) {
    WorldRow row = Row(FieldKind::Controls, key, native, verb, none);
    row.controls = member;
    return row;
}

// A ped's name in the scenario file and the transcript, e.g. "Dutch"; no native asks for it.
constexpr WorldRow PedNameRow(std::string Ped::*member, const char* key, const char* description) {
    WorldRow row = Row(FieldKind::Ped, key, NativeId::GetPlayerPed);
    row.ped = PedKind::Name;
    row.asked = false;
    row.pedText = member;
    row.description = description;
    return row;
}

// A text the native compares with the hash of its second argument (the game's model name); told
// as "words TEXT". A recorded yes (low 32 bits not 0) names the text whose hash the plugin asked.
constexpr WorldRow PedTextRow(std::string Ped::*member, const char* key, NativeId native,
                              const char* words, const char* description) {
    WorldRow row = Row(FieldKind::Ped, key, native, words);
    row.ped = PedKind::Text;
    row.pedText = member;
    row.description = description;
    return row;
}

// A yes or no of the ped in the native's first argument; `player`, when not null, answers for
// the player's own ped instead. Told as `whenTrue` or `whenFalse`; a recorded answer is the low
// 32 bits.
constexpr WorldRow PedFlagRow(YesNo Ped::*member, const char* key, NativeId native,
                              YesNo WorldFields::*player, const char* whenTrue,
                              const char* whenFalse, const char* description) {
    WorldRow row = Row(FieldKind::Ped, key, native, whenTrue, whenFalse);
    row.ped = PedKind::Flag;
    row.pedNumber = member;
    row.number = player;
    row.description = description;
    return row;
}

// The whole number one of the game's unnamed ped tests answers for the ped in its first argument;
// told as "key N". A recorded answer is the result's low 32 bits.
constexpr WorldRow PedTestRow(int32_t Ped::*member, const char* key, NativeId native) {
    WorldRow row = Row(FieldKind::Ped, key, native, key);
    row.ped = PedKind::Test;
    row.pedNumber = member;
    return row;
}

// Words for people, kept nowhere.
constexpr WorldRow PedNoteRow(const char* key, const char* description) {
    WorldRow row = Row(FieldKind::Ped, key, NativeId::GetPlayerPed);
    row.ped = PedKind::Note;
    row.asked = false;
    row.description = description;
    return row;
}

// The rows, in the order the reader reads them and the transcript tells them: the world's, then
// a ped's. A world field that a native asks of any ped is answered by that native's ped row.
inline constexpr WorldRow kWorldRows[] = {
    HandleRow(&WorldFields::playerPed, "ped", NativeId::GetPlayerPed),
    HandleRow(&WorldFields::playerId, "id", NativeId::GetPlayerId),
    FlagRow(&WorldFields::playerOnMount, "riding", NativeId::IsPedOnMount, "the player rides",
            "the player is on foot"),
    ReferenceRow(&WorldFields::mount, "mount", NativeId::GetMountOf, &WorldFields::playerOnMount),
    SpeedRow(&WorldFields::mountSpeed, "mountSpeed", NativeId::GetEntitySpeed, &WorldFields::mount,
             "the horse runs at"),
    FlagRow(&WorldFields::playerInCombat, "inCombat", NativeId::IsPedInCombat,
            "the player is in combat", "the player is out of combat"),
    StoppedBy(FlagRow(&WorldFields::ambientSpeechPlaying, "ambientSpeech",
                      NativeId::IsAmbientSpeechPlaying, "the game's own ambient speech plays",
                      "the game's ambient speech ends"),
              NativeId::StopAmbientSpeech),
    StoppedBy(
        FlagRow(&WorldFields::scriptedSpeechPlaying, "scriptedSpeech",
                NativeId::IsScriptedSpeechPlaying, "scripted speech plays", "scripted speech ends"),
        NativeId::StopScriptedSpeech),
    ClockRow(&WorldFields::hour, &WorldFields::minute, "clock", NativeId::GetClockHours,
             NativeId::GetClockMinutes, "the clock is set to"),
    HandlesRow(&WorldFields::nearby, "nearby", NativeId::GetNearbyPeds, kScenarioMaxNearby,
               "nearby peds", "near", "nobody is near"),
    TargetRow(&WorldFields::lockOn, "lockOn", NativeId::GetLockOnEntity, "locks on to",
              "no lock-on"),
    TargetRow(&WorldFields::freeAim, "freeAim", NativeId::GetFreeAimEntity, "aims at",
              "aims at nothing"),
    ControlsRow(&WorldFields::controlsHeld, "held", NativeId::ControlHeld, "holds",
                "holds no control"),

    PedNameRow(&Ped::name, "name", "A name to use instead of the handle in the rest of the file."),
    PedTextRow(&Ped::model, "model", NativeId::IsPedModel, "model",
               "The game's model name, e.g. CS_dutch."),
    PedFlagRow(&Ped::human, "human", NativeId::IsPedHuman, nullptr, "human", "not human",
               "Default true."),
    PedFlagRow(&Ped::fleeing, "fleeing", NativeId::IsPedFleeing, nullptr, "fleeing", "not fleeing",
               ""),
    PedFlagRow(&Ped::onMount, "onMount", NativeId::IsPedOnMount, &WorldFields::playerOnMount,
               "on a mount", "on foot", ""),
    PedFlagRow(&Ped::inVehicle, "inVehicle", NativeId::IsPedInAnyVehicle, nullptr, "in a vehicle",
               "out of any vehicle", ""),
    PedFlagRow(&Ped::inCombat, "inCombat", NativeId::IsPedInCombat, &WorldFields::playerInCombat,
               "in combat", "out of combat", ""),
    PedTestRow(&Ped::test57779B55, "test57779B55", NativeId::PedTest57779B55),
    PedTestRow(&Ped::testA454D234, "testA454D234", NativeId::PedPlayerTestA454D234),
    PedTestRow(&Ped::test331550B2, "test331550B2", NativeId::PedTest331550B2),
    PedTestRow(&Ped::test77525BBF, "test77525BBF", NativeId::PedTest77525BBF),
    PedTestRow(&Ped::test6D9F5FAA, "test6D9F5FAA", NativeId::PedTest6D9F5FAA),
    PedTestRow(&Ped::testE33F98BD, "testE33F98BD", NativeId::PedPlayerTestE33F98BD),
    PedNoteRow("note", "For people."),
};
constexpr std::size_t kWorldRowCount = sizeof kWorldRows / sizeof kWorldRows[0];

// A recorded answer reads back by the native list's result word: a speed's the Float, a list's
// none (the block holds it), the others' the Int's low 32 bits.
constexpr bool RowsAnswerAsTheNativeListSays() {
    for (const WorldRow& row : kWorldRows) {
        if (!row.asked) {
            continue;
        }
        const ResultKind result = SignatureOf(row.native).result;
        const ResultKind wanted = row.kind == FieldKind::Speed     ? ResultKind::Float
                                  : row.kind == FieldKind::Handles ? ResultKind::None
                                                                   : ResultKind::Int;
        if (result != wanted ||
            (row.hasOtherNative && SignatureOf(row.otherNative).result != ResultKind::Int)) {
            return false;
        }
    }
    return true;
}
static_assert(RowsAnswerAsTheNativeListSays(), "each row's native answers as its kind reads");

// Whether the row is a ped's, or one of WorldFields.
constexpr bool IsPedField(const WorldRow& row) {
    return row.kind == FieldKind::Ped;
}

// The rows by the natives that ask them (the clock's both), and by the stop calls that end them:
// each native's row numbers, -1 for none.
struct NativeRows {
    int8_t asks = -1;
    int8_t stops = -1;
};
using WorldRowIndex = std::array<NativeRows, kNativeCount>;
constexpr WorldRowIndex MakeWorldRowIndex() {
    WorldRowIndex index{};
    // The ped rows first: a world field that a native asks of any ped is its ped row's.
    for (int pass = 0; pass < 2; ++pass) {
        const bool peds = pass == 0;
        for (std::size_t at = 0; at < kWorldRowCount; ++at) {
            const WorldRow& row = kWorldRows[at];
            int8_t& asks = index[static_cast<std::size_t>(row.native)].asks;
            if (row.asked && IsPedField(row) == peds && asks < 0) {
                asks = static_cast<int8_t>(at);
            }
        }
    }
    for (std::size_t at = 0; at < kWorldRowCount; ++at) {
        const WorldRow& row = kWorldRows[at];
        if (row.hasOtherNative) {
            index[static_cast<std::size_t>(row.otherNative)].asks = static_cast<int8_t>(at);
        }
        if (row.hasStop) {
            index[static_cast<std::size_t>(row.stop)].stops = static_cast<int8_t>(at);
        }
    }
    return index;
}
inline constexpr WorldRowIndex kWorldRowIndex = MakeWorldRowIndex();

// The row that `id` asks, or that `id` stops; nullptr: none.
inline const WorldRow* WorldRowAskedBy(NativeId id) {
    const int8_t at = kWorldRowIndex[static_cast<std::size_t>(id)].asks;
    return at < 0 ? nullptr : &kWorldRows[at];
}
inline const WorldRow* WorldRowStoppedBy(NativeId id) {
    const int8_t at = kWorldRowIndex[static_cast<std::size_t>(id)].stops;
    return at < 0 ? nullptr : &kWorldRows[at];
}

// Whether a world answers every native: by the row the native asks, by the row it stops, or as
// one of `bySwitch`, the natives the world's own switch answers. A world checks it at compile
// time, so a native added to the list without an answer does not build.
template <std::size_t Count>
constexpr bool AnswersEveryNative(const NativeId (&bySwitch)[Count]) {
    for (std::size_t at = 0; at < kNativeCount; ++at) {
        bool answered = kWorldRowIndex[at].asks >= 0 || kWorldRowIndex[at].stops >= 0;
        for (const NativeId id : bySwitch) {
            answered = answered || static_cast<std::size_t>(id) == at;
        }
        if (!answered) {
            return false;
        }
    }
    return true;
}

// A row's place in kWorldRows, and its bit in a frame's given fields.
inline std::size_t WorldRowNumber(const WorldRow& row) {
    return static_cast<std::size_t>(&row - kWorldRows);
}
inline uint32_t WorldRowBit(const WorldRow& row) {
    return 1U << WorldRowNumber(row);
}
static_assert(kWorldRowCount <= 32, "one bit of a frame's or a ped change's given fields per row");

// The row of a member, by its pointer; nullptr: no row holds it.
template <class T>
const WorldRow* WorldRowOf(T WorldFields::*member) {
    for (const WorldRow& row : kWorldRows) {
        if (IsPedField(row)) {
            continue;
        }
        bool same = false;
        if constexpr (std::is_same_v<T, int32_t>) {
            same = row.number == member;
        } else if constexpr (std::is_same_v<T, float>) {
            same = row.speed == member;
        } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
            same = row.handles == member;
        } else if constexpr (std::is_same_v<T, Target>) {
            same = row.target == member;
        } else {
            same = row.controls == member;
        }
        if (same) {
            return &row;
        }
    }
    return nullptr;
}

// Whether the row's value is the same in both (NaN is NaN; a clock both of its numbers).
inline bool SameRowValue(const WorldRow& row, const WorldFields& left, const WorldFields& right) {
    switch (row.kind) {
        case FieldKind::Handle:
        case FieldKind::Flag:
        case FieldKind::Reference:
            return left.*row.number == right.*row.number;
        case FieldKind::Speed:
            return SameSpeed(left.*row.speed, right.*row.speed);
        case FieldKind::Clock:
            return left.*row.number == right.*row.number && left.*row.other == right.*row.other;
        case FieldKind::Handles:
            return left.*row.handles == right.*row.handles;
        case FieldKind::Target:
            return SameTarget(left.*row.target, right.*row.target);
        case FieldKind::Controls:
            return left.*row.controls == right.*row.controls;
        case FieldKind::Ped:  // a ped's, in its PedChange
            break;
    }
    return true;
}

// Copies the row's value from one to the other.
inline void CopyRowValue(const WorldRow& row, const WorldFields& from, WorldFields& to) {
    switch (row.kind) {
        case FieldKind::Handle:
        case FieldKind::Flag:
        case FieldKind::Reference:
            to.*row.number = from.*row.number;
            break;
        case FieldKind::Speed:
            to.*row.speed = from.*row.speed;
            break;
        case FieldKind::Clock:
            to.*row.number = from.*row.number;
            to.*row.other = from.*row.other;
            break;
        case FieldKind::Handles:
            to.*row.handles = from.*row.handles;
            break;
        case FieldKind::Target:
            to.*row.target = from.*row.target;
            break;
        case FieldKind::Controls:
            to.*row.controls = from.*row.controls;
            break;
        case FieldKind::Ped:  // a ped's, in its PedChange
            break;
    }
}

}  // namespace sim
