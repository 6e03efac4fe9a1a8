// The game's controls the plugin asks about, by the names the game hashes (HashOfName), named once.
// The simulator's scenario files press them by the same names.
#pragma once

// BRIMMALOCH_CONTROLS(CONTROL) expands CONTROL(name, the game's name, what pressing it makes the
// plugin do) once per control.
// clang-format off
#define BRIMMALOCH_CONTROLS(CONTROL)                                                                \
    CONTROL(HorseSprint,       "INPUT_HORSE_SPRINT",        "the horse's sprint (a giddy-up line)") \
    CONTROL(HorseStop,         "INPUT_HORSE_STOP",          "the horse's stop (a whoa line)")       \
    CONTROL(InteractLockOnRob, "INPUT_INTERACT_LOCKON_ROB", "a lock-on prompt (a line to the ped)") \
    CONTROL(InteractLockOnPos, "INPUT_INTERACT_LOCKON_POS", "a lock-on prompt (a line to the ped)") \
    CONTROL(InteractLockOnNeg, "INPUT_INTERACT_LOCKON_NEG", "a lock-on prompt (a line to the ped)")
// clang-format on

// Each control's name, e.g. control_name::HorseSprint is "INPUT_HORSE_SPRINT".
namespace control_name {
#define BRIMMALOCH_CONTROL_NAME(name, gameName, answer) inline constexpr char name[] = gameName;
BRIMMALOCH_CONTROLS(BRIMMALOCH_CONTROL_NAME)
#undef BRIMMALOCH_CONTROL_NAME
}  // namespace control_name

// The names in the list's order.
inline constexpr const char* kControlNames[] = {
#define BRIMMALOCH_CONTROL_ENTRY(name, gameName, answer) control_name::name,
    BRIMMALOCH_CONTROLS(BRIMMALOCH_CONTROL_ENTRY)
#undef BRIMMALOCH_CONTROL_ENTRY
};

// What pressing each control makes the plugin do, in the list's order.
inline constexpr const char* kControlAnswers[] = {
#define BRIMMALOCH_CONTROL_ANSWER(name, gameName, answer) answer,
    BRIMMALOCH_CONTROLS(BRIMMALOCH_CONTROL_ANSWER)
#undef BRIMMALOCH_CONTROL_ANSWER
};
