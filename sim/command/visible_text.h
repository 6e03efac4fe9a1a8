// Text from a scenario or a recording as the command shows it: in a terminal, in a transcript and
// in an SVG picture. A name may hold any character JSON can write, a NUL, ESC or another control
// among them, which a terminal would act on and XML 1.0 takes in no form, not even as a
// character reference: each is written out visibly instead, as JSON would escape it ("\u0001").
#pragma once

#include <string>
#include <string_view>

namespace sim {

// `text` with every control character (U+0000 to U+001F, U+007F to U+009F), every noncharacter
// XML refuses (U+FFFE, U+FFFF) written as "\uXXXX", and every byte that is no part of a UTF-8
// character as "\xNN". With `keepNewlines` a line feed stays as it is: a message of several lines.
std::string VisibleText(std::string_view text, bool keepNewlines = false);

}  // namespace sim
