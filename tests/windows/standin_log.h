// The stand-in host's log as the Wine tests read it: each entry's frame, its kind (C a native
// call, T a trace line, H a host request or a note of the test's own) and its text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sim/host/standin/standin_driver.h"
#include "sim/world/log_line.h"

namespace wine_test {

struct LogLine {
    int frame = 0;
    char kind = 'C';
    std::string text;
};

inline std::vector<LogLine> ReadLog(const StandinDriver& driver) {
    std::vector<LogLine> lines;
    const char* text = driver.logText();
    while (*text != '\0') {
        const char* end = std::strchr(text, '\n');
        const std::string line(text, end != nullptr ? end : text + std::strlen(text));
        const std::optional<sim::LogEntry> entry = sim::ParseLogLine(line);
        if (!entry) {
            ADD_FAILURE() << "not a log line: " << line;
        } else {
            const char kind = entry->kind == sim::LogEntry::Kind::Call    ? 'C'
                              : entry->kind == sim::LogEntry::Kind::Trace ? 'T'
                                                                          : 'H';
            lines.push_back(LogLine{entry->frame, kind, entry->text});
        }
        text = end != nullptr ? end + 1 : text + std::strlen(text);
    }
    return lines;
}

// The entries of one kind, of one frame or (frame -1) of all.
inline std::vector<std::string> Entries(const StandinDriver& driver, char kind, int frame = -1) {
    std::vector<std::string> result;
    for (const LogLine& line : ReadLog(driver)) {
        if (line.kind == kind && (frame < 0 || line.frame == frame)) {
            result.push_back(line.text);
        }
    }
    return result;
}

// The host requests (and notes) after the note `marker`, in order.
inline std::vector<std::string> HostSideAfter(const StandinDriver& driver,
                                              const std::string& marker) {
    std::vector<std::string> after;
    bool seen = false;
    for (const std::string& line : Entries(driver, 'H')) {
        if (seen) {
            after.push_back(line);
        }
        seen = seen || line == marker;
    }
    return after;
}

}  // namespace wine_test
