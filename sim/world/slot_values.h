// The game's side of the native protocol's 64-bit slots: reading a pushed 32-bit value, writing
// a float result into the low half, and the high half the game leaves behind.
#pragma once

#include <cstdint>
#include <cstring>

#include "game/native_list.h"

namespace sim {

inline int32_t Low32(uint64_t slot) {
    return static_cast<int32_t>(static_cast<uint32_t>(slot));
}

inline uint64_t FloatSlot(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The result slot as the game leaves it: a 32-bit result (a bool, a handle, a number, a float, a
// name's hash) fills the slot's low half only, and the high half keeps what the slot held before,
// `stale`. A whole-slot result is the answer as it is.
inline uint64_t WithStaleHighHalf(NativeId id, uint64_t answer, uint32_t stale) {
    switch (SignatureOf(id).result) {
        case ResultKind::Int:
        case ResultKind::Float:
        case ResultKind::Hash:
            return (uint64_t{stale} << 32) | (answer & 0xFFFFFFFFU);
        case ResultKind::Hex:
        case ResultKind::None:
            break;
    }
    return answer;
}

// What a slot held before: anything, here a pattern that changes from call to call and is never
// all zeros or all ones for long.
inline uint32_t StaleHalf(uint64_t callNumber) {
    return static_cast<uint32_t>(((callNumber + 1) * 0x9E3779B97F4A7C15ULL) >> 32);
}

}  // namespace sim
