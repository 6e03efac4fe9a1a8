// The game's hash of a name: Jenkins one-at-a-time over the lower-cased text.
#pragma once

#include <cstdint>
#include <string_view>

constexpr uint32_t JoaatHash(std::string_view text) {
    uint32_t hash = 0;
    for (char c : text) {
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        hash += static_cast<uint8_t>(lower);
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}
