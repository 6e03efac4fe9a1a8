// How the simulated game writes the hash calls that nearly every expected call sequence holds.
#pragma once

#include <cstdio>
#include <string>

#include "sim/joaat.h"

namespace expected {

// The game's hash of `name` as the call log shows it.
inline std::string HashHex(const std::string& name) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(JoaatHash(name)));
    return text;
}

// The game asked for the hash of `name`.
inline std::string HashCall(const std::string& name) {
    return "HashOfName(\"" + name + "\") -> " + HashHex(name);
}

}  // namespace expected
