#include "plugin/hot_keys.h"

#include <atomic>
#include <cstddef>

#include "game/platform.h"

namespace {

// A key with its modifiers in one word, so that the handler reads a binding in one load: the key
// code in the low byte, then one bit each for Ctrl, Shift and Alt. 0 is no key.
constexpr uint32_t kCtrlBit = 1U << 8;
constexpr uint32_t kShiftBit = 1U << 9;
constexpr uint32_t kAltBit = 1U << 10;

// Windows' virtual-key codes of the modifiers: either side, and each side on its own.
constexpr uint32_t kShift = 0x10;
constexpr uint32_t kControl = 0x11;
constexpr uint32_t kAlt = 0x12;
constexpr uint32_t kModifierKeys[] = {kShift, kControl, kAlt, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};

// Ctrl and Shift as the handler's own messages leave them: the tick count of each one's last down
// message (its press or a repeat while held), 0 while up. These come with the messages, so they are
// right on whichever thread the host calls the handler from; the system's key state (GetKeyState)
// is the calling thread's, which need not be the game window's. A held key repeats its down
// message at most a second after its press (Windows' longest keyboard delay) and faster after
// that, so one whose last message is older than kModifierHeldBound is taken as released: its
// release was lost while the game was in the background (alt-tab with Ctrl held). A modifier
// pressed after another stops that one's repeats, so while a modifier's messages come, the others
// still held are renewed with it (Ctrl, then Shift, then the key).
constexpr uint32_t kModifierHeldBound = 2000;
enum Modifier { kCtrlHeld, kShiftHeld, kModifierCount };
std::atomic<uint32_t> modifierSeen[kModifierCount] = {};

std::atomic<uint32_t> toggleBinding{0};
std::atomic<uint32_t> reloadBinding{0};
std::atomic<uint32_t> recordBinding{0};
std::atomic<uint32_t> pendingPresses{0};

uint32_t Packed(const HotKey& key) {
    if (key.key == 0) {
        return 0;
    }
    return key.key | (key.ctrl ? kCtrlBit : 0U) | (key.shift ? kShiftBit : 0U) |
           (key.alt ? kAltBit : 0U);
}

template <size_t Count>
bool IsOneOf(uint32_t key, const uint32_t (&keys)[Count]) {
    for (const uint32_t candidate : keys) {
        if (key == candidate) {
            return true;
        }
    }
    return false;
}

// 0 is "up", so a message at tick 0 is kept as tick 1.
uint32_t SeenAt(uint32_t now) {
    return now != 0 ? now : 1;
}

bool IsHeld(uint32_t seen, uint32_t now) {
    return seen != 0 && now - seen <= kModifierHeldBound;
}

// A modifier's own message: a press or a repeat renews it and every other modifier still held; a
// release lets it go. Alt has no state here, as each message says whether it is held.
void NoteModifierMessage(uint32_t key, bool isUp) {
    const bool shift = key == kShift || key == 0xA0 || key == 0xA1;
    const bool ctrl = key == kControl || key == 0xA2 || key == 0xA3;
    if (!shift && !ctrl) {
        return;
    }
    const Modifier modifier = ctrl ? kCtrlHeld : kShiftHeld;
    if (isUp) {
        modifierSeen[modifier].store(0);
        return;
    }
    const uint32_t now = ReadTickCount();
    for (std::atomic<uint32_t>& other : modifierSeen) {
        if (IsHeld(other.load(), now)) {
            other.store(SeenAt(now));
        }
    }
    modifierSeen[modifier].store(SeenAt(now));
}

}  // namespace

void ArmHotKeys(const HotKey& toggleKey, const HotKey& reloadKey, const HotKey& recordKey) {
    toggleBinding.store(Packed(toggleKey));
    reloadBinding.store(Packed(reloadKey));
    recordBinding.store(Packed(recordKey));
}

void NoteHotKeyMessage(uint32_t key, int32_t isWithAlt, int32_t wasDownBefore, int32_t isUpNow) {
    if (IsOneOf(key, kModifierKeys)) {
        NoteModifierMessage(key, isUpNow != 0);
        return;
    }
    if (key == 0 || key > 0xFF || isUpNow != 0 || wasDownBefore != 0) {
        return;
    }
    const uint32_t toggle = toggleBinding.load();
    const uint32_t reload = reloadBinding.load();
    const uint32_t record = recordBinding.load();
    if ((toggle | reload | record) == 0) {
        return;
    }
    // Alt is the message's own flag; Ctrl and Shift are what their messages said.
    const uint32_t now = ReadTickCount();
    const bool ctrl = IsHeld(modifierSeen[kCtrlHeld].load(), now);
    const bool shift = IsHeld(modifierSeen[kShiftHeld].load(), now);
    const uint32_t pressed =
        key | (ctrl ? kCtrlBit : 0U) | (shift ? kShiftBit : 0U) | (isWithAlt != 0 ? kAltBit : 0U);
    uint32_t presses = 0;
    presses |= pressed == toggle ? kTogglePressed : 0U;
    presses |= pressed == reload ? kReloadPressed : 0U;
    presses |= pressed == record ? kRecordPressed : 0U;
    if (presses != 0) {
        pendingPresses.fetch_or(presses);
    }
}

uint32_t TakeHotKeyPresses() {
    // Read first: the idle frame writes nothing shared unless there is something to take.
    if (pendingPresses.load(std::memory_order_relaxed) == 0) {
        return 0;
    }
    return pendingPresses.exchange(0);
}

void ResetHotKeys() {
    toggleBinding.store(0);
    reloadBinding.store(0);
    recordBinding.store(0);
    pendingPresses.store(0);
    for (std::atomic<uint32_t>& seen : modifierSeen) {
        seen.store(0);
    }
}
