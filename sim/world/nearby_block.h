// The block GetNearbyPeds hands the game, as the game fills it: it reads the capacity, a 32-bit
// count at the block's start, and writes one handle into each slot up to it (at most 1024), the
// empty ones too. The simulated worlds fill it here, in either of the game's layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sim {

// 32-bit slots right after the count, as the plugin reads them; or the game's own layout, the
// count padded to 8 bytes, then one 8-byte slot per handle.
enum class NearbyLayout { Slots32, Game64 };

// Fills every slot of the block at `blockAddress` up to its capacity, slot `index` with
// `slotValue(index)` (an int64_t: a whole 8-byte slot in the game's layout, its low half in
// 32-bit slots). The capacity the game took; 0 for no block.
template <typename SlotValue>
int32_t FillNearbyBlock(uint64_t blockAddress, NearbyLayout layout, SlotValue slotValue) {
    if (blockAddress == 0) {
        return 0;
    }
    char* block = reinterpret_cast<char*>(static_cast<uintptr_t>(blockAddress));
    int32_t capacity = 0;
    std::memcpy(&capacity, block, sizeof capacity);
    capacity = capacity < 0 ? 0 : (capacity > 1024 ? 1024 : capacity);
    for (int32_t index = 0; index < capacity; ++index) {
        const int64_t value = slotValue(index);
        if (layout == NearbyLayout::Slots32) {
            const auto handle = static_cast<int32_t>(value);
            std::memcpy(block + 4 + 4 * static_cast<ptrdiff_t>(index), &handle, sizeof handle);
        } else {
            std::memcpy(block + 8 + 8 * static_cast<ptrdiff_t>(index), &value, sizeof value);
        }
    }
    return capacity;
}

}  // namespace sim
