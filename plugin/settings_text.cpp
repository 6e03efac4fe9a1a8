/*
 * Text handling for settings and log lines: blanks are cut off, names are compared without regard
 * to case, and bytes are checked as UTF-8. Utf8CharacterLength decodes one character and is the
 * single judge of what is valid; IsValidUtf8 and ShownText step through a text by the length it
 * returns and treat 0 as an invalid byte.
 */
#include "plugin/settings_text.h"

#include <cctype>
#include <cstdint>

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // A character other than a blank was found above, so the search from the end finds one too.
    // For " ab\t" the ends are 1 and 2, which gives a length of 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameLetters(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (size_t index = 0; index < left.size(); ++index) {
        // std::tolower takes values of unsigned char; a byte from 0x80 up could be a negative char
        // without the cast.
        if (std::tolower(static_cast<unsigned char>(left[index])) !=
            std::tolower(static_cast<unsigned char>(right[index]))) {
            return false;
        }
    }
    return true;
}

// The lead byte is read before any length check, so `at` must lie inside the text.
size_t Utf8CharacterLength(std::string_view text, size_t at, uint32_t* codePoint) {
    const auto byte = [&text](size_t index) { return static_cast<uint8_t>(text[index]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) {
        if (codePoint != nullptr) {
            *codePoint = lead;
        }
        return 1;
    }
    size_t length = 0;
    uint32_t low = 0;  // the smallest code point of the length: anything less is overlong
    uint32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        low = 0x80;
        code = lead & 0x1FU;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        low = 0x800;
        code = lead & 0x0FU;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        low = 0x10000;
        code = lead & 0x07U;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (size_t index = 1; index < length; ++index) {
        if ((byte(at + index) & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte(at + index) & 0x3FU);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < low || surrogate || code > 0x10FFFF) {
        return 0;
    }
    if (codePoint != nullptr) {
        *codePoint = code;
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8CharacterLength(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string ShownText(std::string_view text, size_t most) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (size_t at = 0; at < text.size();) {
        if (at >= most) {
            return shown + "...";
        }
        const size_t length = Utf8CharacterLength(text, at);
        const auto byte = static_cast<uint8_t>(text[at]);
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0x0F];
            // Moving on by one byte tries the next one as a fresh start, so valid text after a
            // broken sequence is still shown as it is.
            ++at;
        } else {
            shown.append(text.substr(at, length));
            at += length;
        }
    }
    return shown;
}
