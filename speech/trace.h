// The debug trace: one line per message on the standard output stream, a fixed label, for some
// messages one value, then a newline and an immediate flush. With [Log] Trace on, each line goes
// to Brimmaloch.log too, for a bug report: in the game nothing shows the standard output.
//
// The stream's state is never looked at: with no console (the usual case in the game) or a closed
// output, writes fail quietly and nothing else changes.
#pragma once

#include <iostream>
#include <string_view>

#include "speech/plugin_log.h"

inline void TraceLine(const char* label) {
    std::cout << label << '\n' << std::flush;
    if (pluginLogSwitches.copyTrace) {
        CopyTraceToLog(label, std::string_view());
    }
}

// `value` is written with the stream's default formatting: integers in plain decimal, booleans as
// 0 or 1, texts as they are.
template <typename Value>
inline void TraceLine(const char* label, const Value& value) {
    std::cout << label << value << '\n' << std::flush;
    if (pluginLogSwitches.copyTrace) {
        CopyTraceToLog(label, value);
    }
}
