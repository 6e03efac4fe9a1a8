// A text in UTF-8 cut to fit a fixed buffer: never in the middle of a character, and with "…" at
// the cut, so that a long path or message reads as shortened rather than ending in a broken
// character or vanishing.
#pragma once

#include <cstddef>

// "…", in UTF-8.
constexpr char kEllipsis[] = "\xE2\x80\xA6";
constexpr std::size_t kEllipsisBytes = sizeof kEllipsis - 1;

// How many bytes of `text` (`length` bytes) to keep so that what is kept fits in `room` bytes:
// all of it if it fits, else the longest whole characters that leave room for the ellipsis after
// them (`*cut` is then true; a room too small for the ellipsis keeps nothing).
constexpr std::size_t FittingUtf8Length(const char* text, std::size_t length, std::size_t room,
                                        bool* cut) {
    *cut = length > room;
    if (!*cut) {
        return length;
    }
    if (room < kEllipsisBytes) {
        return 0;
    }
    std::size_t kept = room - kEllipsisBytes;
    // Back to the start of a character: continuation bytes are 10xxxxxx.
    while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0U) == 0x80U) {
        --kept;
    }
    return kept;
}

// Copies `length` bytes of `text` into `into` (`size` bytes, with its final '\0'), cut to fit.
// Returns the bytes written, the '\0' not counted.
inline std::size_t CopyFittingUtf8(char* into, std::size_t size, const char* text,
                                   std::size_t length) {
    if (size == 0) {
        return 0;
    }
    bool cut = false;
    std::size_t at = FittingUtf8Length(text, length, size - 1, &cut);
    for (std::size_t index = 0; index < at; ++index) {
        into[index] = text[index];
    }
    if (cut && size - 1 >= kEllipsisBytes) {
        for (std::size_t index = 0; index < kEllipsisBytes; ++index) {
            into[at++] = kEllipsis[index];
        }
    }
    into[at] = '\0';
    return at;
}
