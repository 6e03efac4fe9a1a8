#include "speech/plugin_log.h"

#include "game/platform.h"

PluginLogSwitches pluginLogSwitches;

namespace {

enum class LogState {
    // No file: lines wait in heldLines, for a reading of the settings that says [Log] File = true.
    // Each that says false (or finds no file that can be had) drops them.
    Holding,
    Open,
    Full,  // kMaxLogBytes reached
};

constexpr size_t kLineEndBytes = 2;
constexpr std::string_view kFullLine =
    "Brimmaloch.log has reached 64 MB: nothing more is written to it until the game starts again";

LogState logState = LogState::Holding;
uint64_t logBytes = 0;
// Where the open log is; whether the last try found no log that could be had.
bool logInLocalAppData = false;
bool logNotMade = false;
// A log just made anew, that no line has reached yet: a full disk lets the empty file be made,
// and only the first write shows that nothing can go in it.
bool firstWriteUnchecked = false;

// Each held line is its length in two bytes, then its text. Hundreds of lines fit: the attach and
// the script's start write a handful, and a reading that wants the log opens it before it names
// the file's problems. What does not fit is counted.
char heldLines[64 * 1024];
size_t heldLength = 0;
uint32_t heldDropped = 0;

void Hold(std::string_view line) {
    if (heldLength + 2 + line.size() > sizeof heldLines) {
        ++heldDropped;
        return;
    }
    heldLines[heldLength++] = static_cast<char>(line.size() & 0xFF);
    heldLines[heldLength++] = static_cast<char>(line.size() >> 8);
    for (const char c : line) {
        heldLines[heldLength++] = c;
    }
}

void DropHeld() {
    heldLength = 0;
    heldDropped = 0;
}

void StartLog(const PluginLogOpening& opening);

void WriteToFile(std::string_view line) {
    if (logBytes + line.size() + kFullLine.size() + 2 * kLineEndBytes > kMaxLogBytes) {
        WritePluginLogLine(kFullLine.data(), kFullLine.size());
        logBytes += kFullLine.size() + kLineEndBytes;
        logState = LogState::Full;
        return;
    }
    const bool written = WritePluginLogLine(line.data(), line.size());
    if (!written && firstWriteUnchecked) {
        firstWriteUnchecked = false;
        StartLog(MovePluginLog());
        if (logState == LogState::Open) {
            WriteToFile(line);
        }
        return;
    }
    firstWriteUnchecked = false;
    logBytes += line.size() + kLineEndBytes;
}

void WriteHeld() {
    for (size_t at = 0; at < heldLength && logState == LogState::Open;) {
        const size_t length = static_cast<unsigned char>(heldLines[at]) |
                              static_cast<size_t>(static_cast<unsigned char>(heldLines[at + 1]))
                                  << 8;
        WriteToFile(std::string_view(heldLines + at + 2, length));
        at += 2 + length;
    }
    if (heldDropped > 0 && logState == LogState::Open) {
        LogLineText line;
        line.Add("(").AddNumber(heldDropped).Add(" more lines from while there was no log file");
        line.Add(" are left out: they did not fit in what is kept for it)");
        WriteToFile(std::string_view(line.text, line.length));
    }
    DropHeld();
}

// The log as it was opened (or made again elsewhere): its first line says why it is not in the
// game's folder, if it is not.
void StartLog(const PluginLogOpening& opening) {
    logInLocalAppData = opening.inLocalAppData;
    logNotMade = !opening.open;
    if (!opening.open) {
        logState = LogState::Holding;
        DropHeld();
        return;
    }
    logBytes = opening.bytesBefore;
    // A log already at its bound has said so at its end.
    logState = logBytes + kFullLine.size() + kLineEndBytes > kMaxLogBytes ? LogState::Full
                                                                          : LogState::Open;
    firstWriteUnchecked = !opening.goesOn;
    if (opening.inLocalAppData && !opening.goesOn && logState == LogState::Open) {
        LogLineText line;
        if (opening.movedBecause[0] != '\0') {
            line.Add("Brimmaloch.log cannot be written in the game's folder (")
                .Add(opening.movedBecause)
                .Add("): it is in ")
                .Add(PluginLogFolder());
        } else {
            line.Add("the game's folder cannot be written: Brimmaloch.log and ");
            line.Add("Brimmaloch-recordings are in ").Add(PluginLogFolder());
        }
        WriteToFile(std::string_view(line.text, line.length));
    }
}

void OpenLog() {
    StartLog(OpenPluginLog());
    WriteHeld();
}

}  // namespace

void WriteLogLine(std::string_view line) {
    char cutLine[kMaxLogLineBytes + 1];
    if (line.size() > kMaxLogLineBytes) {
        line = std::string_view(cutLine,
                                CopyFittingUtf8(cutLine, sizeof cutLine, line.data(), line.size()));
    }
    if (logState == LogState::Holding) {
        Hold(line);
    } else if (logState == LogState::Open) {
        WriteToFile(line);
    }
}

void ApplyLogFileSetting(bool file) {
    if (file && logState == LogState::Holding) {
        OpenLog();
    } else if (!file) {
        if (logState != LogState::Holding) {
            ClosePluginLog();
        }
        DropHeld();
        logState = LogState::Holding;
        logNotMade = false;
    }
}

// A load whose script never read the settings (the game quit at its menu) still leaves its lines,
// so that last session's log is not taken for this one's; unless the last settings read in this
// process switched the log off. The process keeps that in a mark: nothing is parsed here, under
// the loader lock.
void FinishPluginLog() {
    if (logState == LogState::Holding && heldLength > 0 && !LogFileSwitchedOff()) {
        OpenLog();
    }
    if (logState != LogState::Holding) {
        ClosePluginLog();
    }
    DropHeld();
    logState = LogState::Holding;
}

void ResetPluginLog() {
    pluginLogSwitches = PluginLogSwitches{};
    logState = LogState::Holding;
    logBytes = 0;
    logInLocalAppData = false;
    logNotMade = false;
    firstWriteUnchecked = false;
    DropHeld();
}

const char* LogPointerForCard() {
    switch (logState) {
        case LogState::Open:
            return logInLocalAppData ? "see Brimmaloch.log in %LOCALAPPDATA%\\Brimmaloch"
                                     : "see Brimmaloch.log";
        case LogState::Full:
            return "Brimmaloch.log is full";
        case LogState::Holding:
            break;
    }
    return logNotMade ? "no Brimmaloch.log could be made" : "no log: [Log] File = false";
}

// While there is no file, the trace is not kept for one: it would only crowd out the lines that
// tell what happened.
void CopyTraceToLog(const char* label, std::string_view value) {
    if (logState == LogState::Holding) {
        return;
    }
    LogLineText line;
    WriteLogLine(line.Add("trace: ").Add(label).Add(value));
}
