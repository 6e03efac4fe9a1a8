// The toggle, reload and record actions on the pad: each a combination of the game's controls,
// asked of the game once a frame on the script's fibre, with the natives that report a control
// even while the game has disabled its action (in a menu, in a cutscene). Nothing is asked while
// no combination is set.
#pragma once

#include <cstdint>

#include "plugin/button_names.h"

// The control group that the game's script mods pass with the disabled-control natives: the
// player's own controls.
inline constexpr int32_t kPlayerControlGroup = 0;

// The combinations asked from now on (none: not asked). Script fibre.
void ArmButtonCombinations(const ButtonCombination& toggle, const ButtonCombination& reload,
                           const ButtonCombination& record);

// Asks the game, in the order toggle, reload, record, whether each armed combination's last
// control was pressed this frame while its first is held; the answer in HotKeyPress bits.
// The names are hashed with HashOfName at every ask. Script fibre.
uint32_t AskButtonCombinations();

// The next ask asks nothing: a replay of a recording that began in the middle of a frame, by the
// record key or its combination, plays the frame from the recorder's start, after the frame's
// combinations were asked.
void SkipNextButtonAsk();

// Nothing armed: as at the library's load.
void ResetButtonCombinations();
