/*
 * Walks the text one UTF-8 character at a time, copying each through whole or replacing it with a
 * printable escape.
 */
#include "sim/command/visible_text.h"

#include <cstdint>
#include <cstdio>

#include "plugin/settings_text.h"

namespace sim {

std::string VisibleText(std::string_view text, bool keepNewlines) {
    std::string visible;
    visible.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        const size_t length = Utf8CharacterLength(text, at, &code);
        char escape[8];
        // No character starts here: one byte is escaped and skipped, so decoding resumes at the
        // next.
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
