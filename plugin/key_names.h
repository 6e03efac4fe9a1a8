// Key names as a player writes them in Brimmaloch.ini: "F9", "Ctrl+R", "Shift+NumPad5".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A key with the modifiers held with it. Key code 0 is no key at all.
struct HotKey {
    uint8_t key = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

inline bool operator==(const HotKey& left, const HotKey& right) {
    return left.key == right.key && left.ctrl == right.ctrl && left.shift == right.shift &&
           left.alt == right.alt;
}
inline bool operator!=(const HotKey& left, const HotKey& right) {
    return !(left == right);
}

// F1 to F24, A to Z, 0 to 9, NumPad0 to NumPad9 and the usual names of the other keys, in any
// case, each optionally after Ctrl+, Shift+ and Alt+. An empty text is no key. Returns nothing
// for a text that names no key; `problem` then says why.
std::optional<HotKey> ParseHotKey(std::string_view text, std::string& problem);

// The key's name as ParseHotKey reads it ("Ctrl+F9"); "" for no key.
std::string HotKeyName(const HotKey& key);
