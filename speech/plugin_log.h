// Brimmaloch.log, the plugin's own log beside the .asi: what a player sends with a bug report.
// The platform opens the file at attach (game/platform.h); this is how every part of the plugin
// writes a line to it.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

struct PluginLogSwitches {
    // [Log] File: lines are written.
    bool writing = true;
    // [Log] Trace: every trace line is copied into the log too.
    bool copyTrace = false;
};

extern PluginLogSwitches pluginLogSwitches;

// One line, with no allocation: what does not fit in a line is cut off.
struct LogLineText {
    static constexpr size_t kCapacity = 512;
    char text[kCapacity]{};
    size_t length = 0;

    LogLineText& Add(std::string_view part) {
        for (const char c : part) {
            if (length == kCapacity) {
                break;
            }
            text[length++] = c;
        }
        return *this;
    }
    LogLineText& AddNumber(uint64_t value) {
        char digits[24];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
        return Add(std::string_view(digits, static_cast<size_t>(end.ptr - digits)));
    }
};

// Writes the line, unless [Log] File switched the log off.
void WriteLogLine(std::string_view line);
inline void WriteLogLine(const LogLineText& line) {
    WriteLogLine(std::string_view(line.text, line.length));
}

// The trace's copy of a line, written as the trace writes it.
void CopyTraceToLog(const char* label, std::string_view value);

template <typename Value>
inline void CopyTraceToLog(const char* label, const Value& value) {
    if constexpr (std::is_same_v<Value, bool>) {
        CopyTraceToLog(label, std::string_view(value ? "1" : "0"));
    } else if constexpr (std::is_integral_v<Value>) {
        char digits[24];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
        CopyTraceToLog(label, std::string_view(digits, static_cast<size_t>(end.ptr - digits)));
    } else {
        CopyTraceToLog(label, std::string_view(value));
    }
}
