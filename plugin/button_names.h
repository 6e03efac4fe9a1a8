// Button combinations as a player writes them in Brimmaloch.ini: "DPadDown + RS", "LB + Y",
// "INPUT_FRONTEND_RS". One or two of the game's controls joined by +: the first is held, the last
// is pressed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// One control of a combination: the game's name of the control (one of game/pad_controls.h) and
// the name the file gave it ("RS", "Cross", or the control's own name).
struct PadButton {
    const char* control = nullptr;
    const char* shown = nullptr;
};

// No control pressed: no combination at all.
struct ButtonCombination {
    PadButton held;     // none for a combination of one control
    PadButton pressed;  // the control pressed this frame
    bool IsSet() const { return pressed.control != nullptr; }
};

// Whether two buttons, or two combinations, are the same controls, whatever the names they were
// given.
bool SameControl(const PadButton& left, const PadButton& right);
bool SameControls(const ButtonCombination& left, const ButtonCombination& right);

// The pad's names (A, Cross, DPadDown, ...) and the game's INPUT_ names of the table in
// game/pad_controls.h, in any case, one or two joined by +. An empty text is no combination.
// Returns nothing for a text that names no combination; `problem` then says why.
std::optional<ButtonCombination> ParseButtonCombination(std::string_view text,
                                                        std::string& problem);

// The combination as the log and the views show it ("DPadDown+RS"); "" for none.
std::string ButtonCombinationName(const ButtonCombination& combination);
