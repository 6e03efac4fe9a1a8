// The text of Brimmaloch.ini as its reader takes it: names compared in any case, and the player's
// words quoted in the log. The file may hold anything a text editor saves, but a log line stays
// one line of readable UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Whether two names are the same but for the case of their ASCII letters ("riding", "Riding").
bool SameLetters(std::string_view left, std::string_view right);

// Without the spaces and tabs around it: all the blank a line of the file can hold.
std::string_view Trimmed(std::string_view text);

// The length of the UTF-8 character that starts at `at` (1 to 4), or 0 if the bytes there are no
// valid UTF-8 (a stray continuation byte, a cut or overlong sequence, a surrogate, past U+10FFFF).
// `codePoint`, if given, takes the character's code point when it is valid.
size_t Utf8CharacterLength(std::string_view text, size_t at, uint32_t* codePoint = nullptr);

bool IsValidUtf8(std::string_view text);

// `text` for a log line: valid characters as they are, every invalid byte and every control
// character as \xNN, and at most `most` bytes of the text before "..." ends it.
std::string ShownText(std::string_view text, size_t most = 60);
