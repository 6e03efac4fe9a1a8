// Every property of a ped that the simulated world keeps and a scenario may set, named once. The
// world's struct Ped, the world's answers to the natives that ask about a ped, the hostile world's
// answers to them, the scenario reader's ped table and the ped part of the editors' schema are all
// made from these rows: to add a ped property, add a row and, for a new kind of answer, its answer
// in sim/world/world.cpp.
#pragma once

// BRIMMALOCH_PED_FIELDS(NAME, TEXT, FLAG, ANSWER, NOTE) expands one macro per field, in the order
// the scenario reader reads the fields and the transcript tells them:
//   NAME(member, description): the ped's name in the scenario file and the transcript, e.g.
//     "Dutch"; no native asks for it.
//   TEXT(member, native, words, description): a text the native compares with the hash of its
//     second argument (the game's model name, e.g. "CS_dutch"); told as "words TEXT".
//   FLAG(member, default, native, player, whenTrue, whenFalse, description): a yes or no the
//     native answers with 1 or 0 for the ped in its first argument; `player` is the WorldFields
//     member that answers for the player's own ped instead, or nullptr.
//   ANSWER(member, native): the whole number one of the game's six unnamed ped tests answers for
//     the ped in its first argument (see README.md for what each decides); told as "member N".
//   NOTE(member, description): words for people, kept nowhere.
// An empty description gives the schema none.
// clang-format off
#define BRIMMALOCH_PED_FIELDS(NAME, TEXT, FLAG, ANSWER, NOTE)                                      \
    NAME(name, "A name to use instead of the handle in the rest of the file.")                     \
    TEXT(model, IsPedModel, "model", "The game's model name, e.g. CS_dutch.")                      \
    FLAG(human, true, IsPedHuman, nullptr, "human", "not human", "Default true.")                  \
    FLAG(fleeing, false, IsPedFleeing, nullptr, "fleeing", "not fleeing", "")                      \
    FLAG(onMount, false, IsPedOnMount, &WorldFields::playerOnMount, "on a mount", "on foot", "")   \
    FLAG(inVehicle, false, IsPedInAnyVehicle, nullptr, "in a vehicle", "out of any vehicle", "")   \
    FLAG(inCombat, false, IsPedInCombat, &WorldFields::playerInCombat, "in combat",                \
         "out of combat", "")                                                                      \
    ANSWER(test57779B55, PedTest57779B55)                                                          \
    ANSWER(testA454D234, PedPlayerTestA454D234)                                                    \
    ANSWER(test331550B2, PedTest331550B2)                                                          \
    ANSWER(test77525BBF, PedTest77525BBF)                                                          \
    ANSWER(test6D9F5FAA, PedTest6D9F5FAA)                                                          \
    ANSWER(testE33F98BD, PedPlayerTestE33F98BD)                                                    \
    NOTE(note, "For people.")
// clang-format on

// Expansions that leave a kind of field out.
#define BRIMMALOCH_PED_FIELD_NONE(...)
