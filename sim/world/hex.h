// A number in hex, as the simulator's words show it: "0x" and its digits, without leading zeros.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace sim {

// Lower case in the log, as its calls have always read ("0x8e04fedd28d42462"); upper case in
// the import's and the replay's words about a recording.
enum class HexDigits { Lower, Upper };

inline std::string Hex(uint64_t value, HexDigits digits = HexDigits::Lower) {
    char text[24];
    std::snprintf(text, sizeof text, digits == HexDigits::Lower ? "0x%llx" : "0x%llX",
                  static_cast<unsigned long long>(value));
    return text;
}

}  // namespace sim
