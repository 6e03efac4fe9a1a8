#include "plugin/hot_keys.h"

#include <atomic>
#include <cstddef>

namespace {

// A key with its modifiers in one word, so that the handler reads a binding in one load: the key
// code in the low byte, then one bit each for Ctrl, Shift and Alt. 0 is no key.
constexpr uint32_t kCtrlBit = 1U << 8;
constexpr uint32_t kShiftBit = 1U << 9;
constexpr uint32_t kAltBit = 1U << 10;

// Windows' virtual-key codes of the modifiers, either side.
constexpr uint32_t kControlKeys[] = {0x11, 0xA2, 0xA3};
constexpr uint32_t kShiftKeys[] = {0x10, 0xA0, 0xA1};

std::atomic<uint32_t> toggleBinding{0};
std::atomic<uint32_t> reloadBinding{0};
std::atomic<uint32_t> recordBinding{0};
std::atomic<uint32_t> pendingPresses{0};
std::atomic<bool> ctrlHeld{false};
std::atomic<bool> shiftHeld{false};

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
    if (IsOneOf(key, kControlKeys)) {
        ctrlHeld.store(isUpNow == 0);
        return;
    }
    if (IsOneOf(key, kShiftKeys)) {
        shiftHeld.store(isUpNow == 0);
        return;
    }
    if (key == 0 || key > 0xFF || isUpNow != 0 || wasDownBefore != 0) {
        return;
    }
    const uint32_t pressed = key | (ctrlHeld.load() ? kCtrlBit : 0U) |
                             (shiftHeld.load() ? kShiftBit : 0U) | (isWithAlt != 0 ? kAltBit : 0U);
    uint32_t presses = 0;
    presses |= pressed == toggleBinding.load() ? kTogglePressed : 0U;
    presses |= pressed == reloadBinding.load() ? kReloadPressed : 0U;
    presses |= pressed == recordBinding.load() ? kRecordPressed : 0U;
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
    ctrlHeld.store(false);
    shiftHeld.store(false);
}
