// The world's state that the simulated game keeps and a scenario frame's "state" sets, one row
// per field, named once. WorldState's members, ScenarioFrame's, the scenario reader's state rows
// for them, their schema and the world's answers to the natives that ask them are all made from
// these rows (sim/world/world.h, sim/scenario/scenario.h, sim/scenario/frame_fields.cpp,
// sim/answers/scenario_answers.cpp, sim/answers/hostile_world.cpp), and so is the import of a
// recording, which reads the game's answer to a row's native back into the row's field by the row's
// kind (sim/replay/recording_import.cpp). The peds have rows of their own (sim/world/ped_fields.h).
// To add a field: a row here, and its answer where its kind is answered.
#pragma once

#include <cstddef>

// BRIMMALOCH_WORLD_FIELDS(PLAYER, FLAG, REFERENCE, SPEED, CLOCK, HANDLES, TARGET, CONTROLS)
// expands one macro per field, in the order the reader reads them and the transcript tells them.
// `member` is WorldFields' (the rows' part of WorldState), `key` the state's JSON key,
// `frameMember` ScenarioFrame's (optional: given or not), `native` the native that asks it.
//   PLAYER(key, words): an object of the player's own handles, one per row of
//     BRIMMALOCH_PLAYER_HANDLES below; told as `words` when the frame gives any.
//   FLAG(member, key, frameMember, native, answer, whenTrue, whenFalse): a yes or no (YesNo: the
//     game's number, 0 or 1 or another), 0 at first. `answer` says how `native` answers it for
//     the player's own ped: Player (this field), or PedRow (the native asks about any ped; its
//     row in sim/world/ped_fields.h names this field for the player). A recorded answer is the
//     result's low 32 bits, as the native list's Int word reads it.
//   REFERENCE(member, key, frameMember, native): a ped or entity's handle, 0 at first; the world
//     answers `native` from it in sim/answers/scenario_answers.cpp, and a recorded answer other
//     than 0 is it.
//   SPEED(member, key, frameMember, native, words): a speed, 0 at first, any float (NaN and the
//     infinities too, which the game may answer); told as "words SPEED". A recorded answer is
//     the float in the result's low 32 bits.
//   CLOCK(hour, minute, key, hourNative, minuteNative, startHour, words): the game's time of day,
//     written "HH:MM" (or as the two numbers, for a game that answers past 23:59); WorldFields'
//     and ScenarioFrame's members are `hour` and `minute`. The world starts at startHour:00;
//     told as "words HH:MM" after frame 1. Recorded answers are each native's low 32 bits.
//   HANDLES(member, key, frameMember, native, most, what, whenSome, whenNone): a list of peds'
//     handles (or names), at most `most` (`what` in the message), empty at first; the game writes
//     them into the block `native` fills. Told as "whenSome: a, b" or `whenNone`. The reader
//     keeps the list to warn of events from peds that are not nearby. A recording's block, as
//     the game wrote it, reads back in the plugin's 32-bit slots.
//   TARGET(member, key, frameMember, native, verb, lost): what the player aims at, a sim::Target
//     (a handle, or {"entity": ..., "writesSlot": false}); `native` writes it into its slot. Told
//     as "verb TARGET" or `lost`. A recorded report is the result's low 32 bits; the entity is
//     the slot's low 32 bits when the game wrote it.
//   CONTROLS(member, key, frameMember, native, verb, none): a set of controls by name, empty at
//     first; `native` asks whether one is in it. Told as "verb A, B" or `none`. A recorded
//     answer (low 32 bits) other than 0 puts the control in the set.
// clang-format off
#define BRIMMALOCH_WORLD_FIELDS(PLAYER, FLAG, REFERENCE, SPEED, CLOCK, HANDLES, TARGET, CONTROLS)  \
    PLAYER(player, "the player changes")                                                           \
    FLAG(playerOnMount, riding, riding, IsPedOnMount, PedRow, "the player rides",                  \
         "the player is on foot")                                                                  \
    REFERENCE(mount, mount, mount, GetMountOf)                                                     \
    SPEED(mountSpeed, mountSpeed, mountSpeed, GetEntitySpeed, "the horse runs at")                 \
    FLAG(playerInCombat, inCombat, playerInCombat, IsPedInCombat, PedRow,                          \
         "the player is in combat", "the player is out of combat")                                 \
    FLAG(ambientSpeechPlaying, ambientSpeech, ambientSpeech, IsAmbientSpeechPlaying, Player,       \
         "the game's own ambient speech plays", "the game's ambient speech ends")                  \
    FLAG(scriptedSpeechPlaying, scriptedSpeech, scriptedSpeech, IsScriptedSpeechPlaying, Player,   \
         "scripted speech plays", "scripted speech ends")                                          \
    CLOCK(hour, minute, clock, GetClockHours, GetClockMinutes, 12, "the clock is set to")          \
    HANDLES(nearby, nearby, nearby, GetNearbyPeds, kScenarioMaxNearby, "nearby peds", "near",      \
            "nobody is near")                                                                      \
    TARGET(lockOn, lockOn, lockOn, GetLockOnEntity, "locks on to", "no lock-on")                   \
    TARGET(freeAim, freeAim, freeAim, GetFreeAimEntity, "aims at", "aims at nothing")              \
    CONTROLS(controlsHeld, held, held, ControlHeld, "holds", "holds no control")

// The plugin's stop calls that end the game's speech on the player's ped, as the game does:
//   STOP(member, native): `native` of the player's ped sets the FLAG row `member` to 0.
#define BRIMMALOCH_SPEECH_STOPS(STOP)                                                              \
    STOP(ambientSpeechPlaying, StopAmbientSpeech)                                                  \
    STOP(scriptedSpeechPlaying, StopScriptedSpeech)

// The player's own handles, the members of the state's "player" object:
//   HANDLE(member, key, frameMember, native, byDefault): the handle `native` answers.
#define BRIMMALOCH_PLAYER_HANDLES(HANDLE)                                                          \
    HANDLE(playerPed, ped, playerPed, GetPlayerPed, 1)                                             \
    HANDLE(playerId, id, playerId, GetPlayerId, 0)
// clang-format on

// The largest speed a scenario may give, either way: the largest float, as the game may answer.
constexpr double kMountSpeedMax = 3.4028234663852886e38;
// The most nearby peds a scenario may give: the game's own block (8-byte slots) holds 31.
constexpr std::size_t kScenarioMaxNearby = 31;

// Expansions that leave a kind of field out.
#define BRIMMALOCH_WORLD_FIELD_NONE(...)
