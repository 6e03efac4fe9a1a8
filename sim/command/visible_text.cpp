#include "sim/command/visible_text.h"

#include <cstdint>
#include <cstdio>

namespace sim {
namespace {

// The length of the UTF-8 character at `at` and its code point, or 0 for a byte that begins
// none: a stray continuation byte, an overlong form, a surrogate, past U+10FFFF or cut short.
size_t Character(std::string_view text, size_t at, uint32_t& code) {
    const auto byte = [&text](size_t index) {
        return index < text.size() ? static_cast<unsigned char>(text[index]) : 0U;
    };
    const unsigned lead = byte(at);
    size_t length = 0;
    uint32_t lowest = 0;
    if (lead < 0x80U) {
        code = lead;
        return 1;
    }
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        code = lead & 0x1FU;
        lowest = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        code = lead & 0x0FU;
        lowest = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        code = lead & 0x07U;
        lowest = 0x10000;
    } else {
        return 0;
    }
    for (size_t next = 1; next < length; ++next) {
        const unsigned continuation = byte(at + next);
        if ((continuation & 0xC0U) != 0x80U) {
            return 0;
        }
        code = (code << 6U) | (continuation & 0x3FU);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

std::string VisibleText(std::string_view text, bool keepNewlines) {
    std::string visible;
    visible.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        const size_t length = Character(text, at, code);
        char escape[8];
        if (length == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[at]));
            visible += escape;
            ++at;
            continue;
        }
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        if ((control && !(keepNewlines && code == '\n')) || code == 0xFFFE || code == 0xFFFF) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
            visible += escape;
        } else {
            visible.append(text.substr(at, length));
        }
        at += length;
    }
    return visible;
}

}  // namespace sim
