// Every property of a ped that the simulated world keeps and a scenario may set, named once. The
// world's struct Ped, the world's answers to the natives that ask about a ped, the hostile world's
// answers to them, the scenario reader's ped table and the ped part of the editors' schema are all
// made from these rows, and so is the import of a recording (sim/replay/recording_import.cpp),
// which reads the game's answer to a row's native back into the ped's field by the row's kind:
// to add a ped property, add a row and, for a new kind of answer, its answer in
// sim/answers/scenario_answers.cpp and its reading back in the import.
#pragma once

// BRIMMALOCH_PED_FIELDS(NAME, TEXT, FLAG, ANSWER, NOTE) expands one macro per field, in the order
// the scenario reader reads the fields and the transcript tells them:
//   NAME(member, description): the ped's name in the scenario file and the transcript, e.g.
//     "Dutch"; no native asks for it.
//   TEXT(member, native, words, description): a text the native compares with the hash of its
//     second argument (the game's model name, e.g. "CS_dutch"); told as "words TEXT". A recorded
//     yes (low 32 bits not 0) names the text whose hash the plugin asked about.
//   FLAG(member, default, native, player, whenTrue, whenFalse, description): a yes or no
//     (YesNo: 1 or 0, or another number the game answers) for the ped in its first argument;
//     `player` is the WorldFields member that answers for the player's own ped instead, or
//     nullptr. A recorded answer is the result's low 32 bits.
//   ANSWER(member, native): the whole number one of the game's six unnamed ped tests answers for
//     the ped in its first argument (see README.md for what each decides); told as "member N".
//     A recorded answer is the result's low 32 bits.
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
