// The toggle, reload and record keys: recognised in the keyboard handler, on whatever thread the
// host calls it from, and handed to the frame loop through one atomic, so that a press and release
// between two frames is not lost and no frame reads the handler's state across threads.
#pragma once

#include <cstdint>

#include "plugin/key_names.h"

enum HotKeyPress : uint32_t {
    kTogglePressed = 1U << 0,
    kReloadPressed = 1U << 1,
    kRecordPressed = 1U << 2,
};

// The keys the handler listens for from now on (no key: none). Script fibre.
void ArmHotKeys(const HotKey& toggleKey, const HotKey& reloadKey, const HotKey& recordKey);

// One keyboard message, from the handler: Alt comes with each message, Ctrl and Shift are followed
// from their own messages, a release lost in the background undone after two seconds with no
// message of theirs. A press is a key going down, not a repeat while it is held; the modifiers
// themselves press nothing.
void NoteHotKeyMessage(uint32_t key, int32_t isWithAlt, int32_t wasDownBefore, int32_t isUpNow);

// The presses since the last call (HotKeyPress bits), and forgets them. Script fibre.
uint32_t TakeHotKeyPresses();

// Nothing armed, nothing pressed: as at the library's load.
void ResetHotKeys();
