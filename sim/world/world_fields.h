// The player's state that the simulated world keeps and a scenario frame's "state" sets, one row
// per field, named once. WorldState's members, ScenarioFrame's, the scenario reader's state rows
// for them, their schema and the world's answers to the natives that ask them are all made from
// these rows (sim/world/world.h, sim/scenario/scenario.h, sim/scenario/frame_fields.cpp,
// sim/world/world.cpp, sim/world/hostile_world.cpp). The state's other fields (the peds, the
// player's handles, the clock, the nearby peds, the targets, the held controls) have rows of their
// own in sim/scenario/frame_fields.cpp.
#pragma once

// BRIMMALOCH_PLAYER_FIELDS(FLAG, REFERENCE, SPEED) expands one macro per field, in the order the
// reader reads them and the transcript tells them:
//   FLAG(member, key, frameMember, native, answer, whenTrue, whenFalse): a yes or no, false at
//     first. `answer` says how `native` answers it for the player's own ped: Player (1 or 0 from
//     this field), or PedRow (the native asks about any ped; its row in sim/world/ped_fields.h
//     names this field for the player).
//   REFERENCE(member, key, frameMember, native): a ped or entity's handle, 0 at first; the world
//     answers `native` from it in sim/world/world.cpp.
//   SPEED(member, key, frameMember, native, words): a speed, 0 at first, from -kMountSpeedMax to
//     kMountSpeedMax; told as "words SPEED".
// `member` is WorldState's, `key` the state's JSON key, `frameMember` ScenarioFrame's.
// clang-format off
#define BRIMMALOCH_PLAYER_FIELDS(FLAG, REFERENCE, SPEED)                                              \
    FLAG(playerOnMount, riding, riding, IsPedOnMount, PedRow, "the player rides",                   \
         "the player is on foot")                                                                  \
    REFERENCE(mount, mount, mount, GetMountOf)                                                     \
    SPEED(mountSpeed, mountSpeed, mountSpeed, GetEntitySpeed, "the horse runs at")                \
    FLAG(playerInCombat, inCombat, playerInCombat, IsPedInCombat, PedRow, "the player is in combat", \
         "the player is out of combat")                                                            \
    FLAG(ambientSpeechPlaying, ambientSpeech, ambientSpeech, IsAmbientSpeechPlaying, Player,       \
         "the game's own ambient speech plays", "the game's ambient speech ends")                  \
    FLAG(scriptedSpeechPlaying, scriptedSpeech, scriptedSpeech, IsScriptedSpeechPlaying, Player,   \
         "scripted speech plays", "scripted speech ends")
// clang-format on

// The largest speed a scenario may give, either way.
constexpr double kMountSpeedMax = 1.0e6;

// Expansions that leave a kind of field out.
#define BRIMMALOCH_PLAYER_FIELD_NONE(...)
