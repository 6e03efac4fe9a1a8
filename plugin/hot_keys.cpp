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
constexpr uint32_t kControl = 0x11;
constexpr uint32_t kShift = 0x10;
constexpr uint32_t kModifierKeys[] = {kShift, kControl, 0x12, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};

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

}  // namespace

void ArmHotKeys(const HotKey& toggleKey, const HotKey& reloadKey, const HotKey& recordKey) {
    toggleBinding.store(Packed(toggleKey));
    reloadBinding.store(Packed(reloadKey));
    recordBinding.store(Packed(recordKey));
}

void NoteHotKeyMessage(uint32_t key, int32_t isWithAlt, int32_t wasDownBefore, int32_t isUpNow) {
    if (key == 0 || key > 0xFF || isUpNow != 0 || wasDownBefore != 0 ||
        IsOneOf(key, kModifierKeys)) {
        return;
    }
    const uint32_t toggle = toggleBinding.load();
    const uint32_t reload = reloadBinding.load();
    const uint32_t record = recordBinding.load();
    if ((toggle | reload | record) == 0) {
        return;
    }
    // Ctrl and Shift as the system has them at this message. Followed from their own messages,
    // a release lost while the game was in the background (alt-tab with Ctrl held) would leave
    // them held for good, and every key bound without them dead.
    const bool ctrl = ReadKeyDown(kControl);
    const bool shift = ReadKeyDown(kShift);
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

void InjectHotKeyPresses(uint32_t presses) {
    pendingPresses.fetch_or(presses);
}

void ResetHotKeys() {
    toggleBinding.store(0);
    reloadBinding.store(0);
    recordBinding.store(0);
    pendingPresses.store(0);
}
