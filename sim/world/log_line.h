// How one entry of the world's log reads, wherever a log is written out: `brimmaloch-sim run
// --calls`, the stand-in host's log under Wine, the tests.
//
//   [frame 30] call  PlayAmbientSpeech(1, {line="GIDDY_UP_ESCALATED", ...}) -> 1
//   [frame 30] trace horse sprint
//   [frame 0] host  scriptRegister
//   [frame 30] draw  below 4 -> 1 (forced)
//
// Header only, with nothing but the standard library: the Wine tests read the stand-in's log
// with it and link no simulator code.
#pragma once

#include <optional>
#include <string>

namespace sim {

// The log: native calls, trace lines, what the host was asked and the plugin's random draws, in
// the order they happened.
struct LogEntry {
    enum class Kind { Call, Trace, Host, Draw };
    Kind kind = Kind::Call;
    int frame = 0;
    std::string text;  // the decoded call, the trace line, the host request, or the draw
};

// Each kind's mark, five letters wide so that the texts line up.
inline const char* LogKindMark(LogEntry::Kind kind) {
    switch (kind) {
        case LogEntry::Kind::Call:
            return "call ";
        case LogEntry::Kind::Trace:
            return "trace";
        case LogEntry::Kind::Host:
            return "host ";
        case LogEntry::Kind::Draw:
            return "draw ";
    }
    return "?    ";
}

inline std::string FormatLogLine(const LogEntry& entry) {
    return "[frame " + std::to_string(entry.frame) + "] " + LogKindMark(entry.kind) + " " +
           entry.text;
}

// The entry a line of FormatLogLine's stands for, or nullopt for any other text.
inline std::optional<LogEntry> ParseLogLine(const std::string& line) {
    const std::string head = "[frame ";
    const size_t close = line.find("] ");
    if (line.compare(0, head.size(), head) != 0 || close == std::string::npos ||
        close == head.size() || line.size() < close + 8 || line[close + 7] != ' ') {
        return std::nullopt;
    }
    const std::string number = line.substr(head.size(), close - head.size());
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) {
        return std::nullopt;
    }
    const std::string mark = line.substr(close + 2, 5);
    for (const LogEntry::Kind kind : {LogEntry::Kind::Call, LogEntry::Kind::Trace,
                                      LogEntry::Kind::Host, LogEntry::Kind::Draw}) {
        if (mark == LogKindMark(kind)) {
            return LogEntry{kind, std::stoi(number), line.substr(close + 8)};
        }
    }
    return std::nullopt;
}

}  // namespace sim
