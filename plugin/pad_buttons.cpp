#include "plugin/pad_buttons.h"

#include <cstddef>
#include <iterator>

#include "game/natives.h"
#include "plugin/hot_keys.h"

namespace {

struct ArmedCombination {
    ButtonCombination buttons;
    HotKeyPress press = kTogglePressed;
};

ArmedCombination armed[] = {
    {{}, kTogglePressed},
    {{}, kReloadPressed},
    {{}, kRecordPressed},
};
bool anyArmed = false;
bool skipNextAsk = false;

// Held, then pressed, as the player does it: the first control held and the last pressed this
// frame. The disabled-control natives report the buttons also while the game has switched their
// actions off (a menu, a cutscene's end). A single control is only asked for its press.
bool Pressed(const ButtonCombination& buttons) {
    if (buttons.held.control != nullptr &&
        DisabledControlHeld(kPlayerControlGroup, HashOfName(buttons.held.control)) == 0) {
        return false;
    }
    return DisabledControlPressedThisFrame(kPlayerControlGroup,
                                           HashOfName(buttons.pressed.control)) != 0;
}

}  // namespace

void ArmButtonCombinations(const ButtonCombination& toggle, const ButtonCombination& reload,
                           const ButtonCombination& record) {
    armed[0].buttons = toggle;
    armed[1].buttons = reload;
    armed[2].buttons = record;
    anyArmed = toggle.IsSet() || reload.IsSet() || record.IsSet();
}

uint32_t AskButtonCombinations() {
    if (skipNextAsk) {
        skipNextAsk = false;
        return 0;
    }
    if (!anyArmed) {
        return 0;
    }
    bool fired[std::size(armed)] = {};
    for (std::size_t index = 0; index < std::size(armed); ++index) {
        fired[index] = armed[index].buttons.IsSet() && Pressed(armed[index].buttons);
    }
    // A button alone that ends another action's combination (Y, and LB + Y) is that
    // combination's while its first button is held, as Ctrl+F7 is not F7.
    const auto endsAnother = [&fired](std::size_t single) {
        for (std::size_t other = 0; other < std::size(armed); ++other) {
            if (fired[other] && armed[other].buttons.held.control != nullptr &&
                SameControl(armed[other].buttons.pressed, armed[single].buttons.pressed)) {
                return true;
            }
        }
        return false;
    };
    uint32_t presses = 0;
    for (std::size_t index = 0; index < std::size(armed); ++index) {
        if (fired[index] && (armed[index].buttons.held.control != nullptr || !endsAnother(index))) {
            presses |= armed[index].press;
        }
    }
    return presses;
}

void SkipNextButtonAsk() {
    skipNextAsk = true;
}

void ResetButtonCombinations() {
    ArmButtonCombinations({}, {}, {});
    skipNextAsk = false;
}
