#include "plugin/pad_buttons.h"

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
    uint32_t presses = 0;
    for (const ArmedCombination& combination : armed) {
        if (combination.buttons.IsSet() && Pressed(combination.buttons)) {
            presses |= combination.press;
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
