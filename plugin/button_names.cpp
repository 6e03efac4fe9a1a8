/*
 * Turns the text of a key combination into the game's control names, compares combinations and
 * spells them back. Parsing trims and splits the text at each +, looks every name up, and only
 * then sorts the results into held and pressed, so a refusal never hands back half a combination.
 * Comparison goes by control, display by the name the table gives.
 */
#include "plugin/button_names.h"

#include <cstring>

#include "game/pad_controls.h"
#include "plugin/settings_text.h"

namespace {

// A pad's name or a control's own name, as the table spells it.
std::optional<PadButton> FindButton(std::string_view name) {
    // Both results point into the tables, not into `name`, so a button outlives the text it was
    // parsed from.
    for (const PadButtonName& button : kPadButtonNames) {
        if (SameLetters(name, button.name)) {
            return PadButton{button.control, button.name};
        }
    }
    for (const GameControl& control : kGameControls) {
        if (SameLetters(name, control.name)) {
            return PadButton{control.name, control.name};
        }
    }
    return std::nullopt;
}

}  // namespace

bool SameControl(const PadButton& left, const PadButton& right) {
    // strcmp must not see a null. With either side unset, the pointers match only when both are,
    // so "RS" alone differs from "LB + RS" in its held half.
    if (left.control == nullptr || right.control == nullptr) {
        return left.control == right.control;
    }
    return std::strcmp(left.control, right.control) == 0;
}

bool SameControls(const ButtonCombination& left, const ButtonCombination& right) {
    return SameControl(left.held, right.held) && SameControl(left.pressed, right.pressed);
}

std::optional<ButtonCombination> ParseButtonCombination(std::string_view text,
                                                        std::string& problem) {
    text = Trimmed(text);
    // Empty text succeeds with nothing set; callers tell it from a refusal by IsSet.
    if (text.empty()) {
        return ButtonCombination{};
    }
    std::string_view names[2];
    size_t count = 0;
    for (size_t at = 0;;) {
        // "DPadDown + RS" has its + at 9: the first name is bytes 0 to 8, trimmed, and the next
        // search starts at 10.
        const size_t plus = text.find('+', at);
        const std::string_view name =
            Trimmed(text.substr(at, plus == std::string_view::npos ? text.npos : plus - at));
        // Also catches a trailing +: `at` then equals the text's size, where substr still gives an
        // empty view.
        if (name.empty()) {
            problem = "a + with no control on one side";
            return std::nullopt;
        }
        // Checked before the store, as `names` has room for two.
        if (count == 2) {
            problem = "more than two controls (one held, then one pressed: as DPadDown + RS)";
            return std::nullopt;
        }
        names[count++] = name;
        if (plus == std::string_view::npos) {
            break;
        }
        at = plus + 1;
    }
    PadButton buttons[2];
    for (size_t index = 0; index < count; ++index) {
        const std::optional<PadButton> button = FindButton(names[index]);
        if (!button) {
            problem = "\"" + ShownText(names[index]) +
                      "\" is no pad button (A, B, X, Y, LB, RT, DPadDown, ...) or control of the "
                      "game's that Brimmaloch knows";
            return std::nullopt;
        }
        buttons[index] = *button;
    }
    if (count == 2 && SameControl(buttons[0], buttons[1])) {
        problem = "the same control twice";
        return std::nullopt;
    }
    ButtonCombination combination;
    // The loop stored at least one name, so count - 1 is valid: a lone control is pressed, with
    // held left unset.
    combination.pressed = buttons[count - 1];
    if (count == 2) {
        combination.held = buttons[0];
    }
    return combination;
}

std::string ButtonCombinationName(const ButtonCombination& combination) {
    if (!combination.IsSet()) {
        return "";
    }
    std::string name;
    if (combination.held.control != nullptr) {
        name = std::string(combination.held.shown) + "+";
    }
    return name + combination.pressed.shown;
}
