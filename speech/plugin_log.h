// Brimmaloch.log, the plugin's own log beside the .asi (or in %LOCALAPPDATA%\Brimmaloch where the
// game's folder cannot be written): what a player sends with a bug report. This is how every part
// of the plugin writes a line to it; the platform keeps the file (game/platform.h).
//
// A log made anew whose first line cannot be written (a full disk lets the empty file be made) is
// made again in %LOCALAPPDATA%\Brimmaloch, with a first line that says why.
//
// Whether there is a file at all is for the settings to say ([Log] File), and they are read only
// when the script starts. So the lines before that (the attach's among them) are held in a static
// buffer, since attach runs under the loader lock, where nothing is allocated; the first reading
// of the settings writes them into the file, or drops them and no file is made. A refusal at
// attach is always written: no script will read the settings; so is a load whose script never ran,
// at its unload.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "game/text_fit.h"

struct PluginLogSwitches {
    // [Log] Trace: every trace line is copied into the log too.
    bool copyTrace = false;
};

extern PluginLogSwitches pluginLogSwitches;

// One line, with no allocation: what does not fit in a line is cut off at a character, with "…".
struct LogLineText {
    static constexpr size_t kCapacity = 512;
    // A byte past the longest line stays '\0': the text reads as a C string (a card's) too.
    char text[kCapacity + 1]{};
    size_t length = 0;
    bool cut = false;

    LogLineText& Add(std::string_view part) {
        for (const char c : part) {
            if (cut) {
                break;
            }
            if (length == kCapacity) {  // and a byte more to come
                length = FittingUtf8Length(text, kCapacity + 1, kCapacity, &cut);
                for (size_t index = 0; index < kEllipsisBytes; ++index) {
                    text[length++] = kEllipsis[index];
                }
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

// The log stops here, with a line that says so: with [Log] Trace every trace line goes into it
// too, and a long session would fill the disk. Lines count with their two-byte line end, as the
// file holds them.
constexpr uint64_t kMaxLogBytes = uint64_t{64} << 20;
// Longer lines are cut, at a character, with "…".
constexpr size_t kMaxLogLineBytes = 1022;

// Writes the line, or holds it while there is no file.
void WriteLogLine(std::string_view line);
inline void WriteLogLine(const LogLineText& line) {
    WriteLogLine(std::string_view(line.text, line.length));
}

// [Log] File, at every reading of the settings: true opens the log if it is not open, with the
// held lines first; false closes it, or drops the held lines and no file is made. From then on the
// lines are held again, so that a later reading that switches the log on starts it with the lines
// since this one (the settings it read among them).
void ApplyLogFileSetting(bool file);
// At unload, after the last line: the log is closed. Lines still held are written into a log
// opened for them, unless the last reading of the settings in this process said [Log] File =
// false (MarkLogFileSetting); then they are dropped.
void FinishPluginLog();
// As at the library's load: nothing written, nothing held, the switches at their defaults.
void ResetPluginLog();

// What a title card says to send the player to the log, true as the log stands now: "see
// Brimmaloch.log", "see Brimmaloch.log in %LOCALAPPDATA%\Brimmaloch", "Brimmaloch.log is full",
// "no log: [Log] File = false" or "no Brimmaloch.log could be made". Where the log went is no part
// of a recording: a card inside one that quoted this would replay with other words elsewhere.
const char* LogPointerForCard();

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
