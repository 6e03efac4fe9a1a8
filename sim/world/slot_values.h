// The game's side of the native protocol's 64-bit slots: reading a pushed 32-bit value, and
// writing a float result into the low half.
#pragma once

#include <cstdint>
#include <cstring>

namespace sim {

inline int32_t Low32(uint64_t slot) {
    return static_cast<int32_t>(static_cast<uint32_t>(slot));
}

inline uint64_t FloatSlot(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace sim
