// The scenario world's answers: every native from the world's state, and the plugin's files in a
// simulated game folder.
//
// Plain standard C++: the stand-in host under Wine is built from the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/platform.h"
#include "sim/answers/game_answers.h"
#include "sim/world/world.h"

namespace sim {

// The game's answer to `call` from the world's state; a call that acts on the game (a speech
// stop, the player's voice) changes that state.
uint64_t AnswerFromWorld(World& world, NativeCall& call);

// The disk under the recordings' folder: room for so many more bytes (none: no limit; a write
// that does not fit writes what fits, then fails, as a filling disk does), a folder
// that takes no new file (read-only), and a stall: each write keeps the plugin waiting, and the
// process's clock moves on by that much meanwhile.
struct RecordingDisk {
    std::optional<std::size_t> room;
    bool refusesNewFiles = false;
    int64_t stallNanos = 0;
};

// The game's folder as the simulator lays it out for the plugin, and what the process keeps of
// the plugin's files across the host's reloads of the library (CTRL+R).
struct GameFolder {
    // Brimmaloch.ini: this file, read afresh at every read (a test may rewrite it between
    // reloads), unless the world's state holds the file's text (a scenario's own settings, or a
    // text the simulator was given); neither: no Brimmaloch.ini.
    std::string settingsPath;
    // The folder cannot be written (a read-only mount, a player without the right): the log and
    // the recordings go to %LOCALAPPDATA%\Brimmaloch.
    bool readOnly = false;
    // Brimmaloch.log as the process's disk holds it, one entry a line: the lines of every load
    // that went on with it. It cannot be made in the game's folder when a folder of that name is
    // in the way, and no line reaches it there when that disk is full: it is then made in
    // %LOCALAPPDATA%\Brimmaloch. Its size counts the line ends (CR LF).
    std::vector<std::string> log;
    bool logOpen = false;
    bool logUnopenable = false;
    bool logDiskFull = false;
    bool logMade = false;
    bool logInLocalAppData = false;
    uint64_t logBytes = 0;
    // The process's environment marks: how many times the library was loaded in it, and whether
    // the last reading of the settings said [Log] File = false.
    uint32_t loadsInProcess = 0;
    bool logSwitchedOff = false;
    std::string modulePath = "(simulated game folder)/Brimmaloch.asi";
    // Brimmaloch-recordings/: each file's bytes in order; whether the open one took its first
    // write (one that did not is removed as it closes).
    std::vector<std::string> recordings;
    bool recordingOpen = false;
    bool recordingWritten = false;
    RecordingDisk disk;

    // Where the log and the recordings go, as the log names it.
    const char* FilesFolder() const {
        return readOnly ? "(simulated local app data)/Brimmaloch" : "(simulated game folder)";
    }
    const char* LogFolder() const {
        return logInLocalAppData ? "(simulated local app data)/Brimmaloch" : FilesFolder();
    }
};

// The scenario world's answers: the world's state for the game, `folder` for the plugin's files.
class ScenarioAnswers : public GameAnswers {
public:
    GameFolder folder;

    uint64_t AnswerNative(World& world, NativeCall& call) override {
        return AnswerFromWorld(world, call);
    }
    bool AnswersTeachTheLog() const override { return true; }
    int64_t ReadClock(const World& world) override { return world.ReadClock() + stalledNanos_; }
    uint32_t ReadEntropy(World& world, std::optional<uint32_t> drawBound) override {
        return world.ReadEntropy(drawBound);
    }
    uint32_t ReadTickCount(const World& world) const override {
        return world.ReadTickCount() + static_cast<uint32_t>(stalledNanos_ / 1000000);
    }
    SettingsFileRead ReadSettingsFile(const World& world, std::string& text,
                                      std::size_t maxBytes) override;
    uint32_t FindPluginModule() override { return ++folder.loadsInProcess; }
    void MarkLogFileSetting(bool file) override { folder.logSwitchedOff = !file; }
    bool LogFileSwitchedOff() const override { return folder.logSwitchedOff; }
    PluginLogOpening OpenPluginLog() override;
    PluginLogOpening MovePluginLog() override;
    bool WritePluginLogLine(std::string_view line) override;
    void ClosePluginLog() override;
    const char* FindMisnamedSettingsFile() const override;
    const char* PluginModulePath() const override { return folder.modulePath.c_str(); }
    const char* PluginLogFolder() const override { return folder.LogFolder(); }
    bool CreateRecordingFile(RecordingFileStatus& status) override;
    bool AppendRecordingFile(const uint8_t* bytes, std::size_t size,
                             RecordingFileStatus& status) override;
    bool CloseRecordingFile(RecordingFileStatus& status) override;

private:
    // What the disk's stalls have cost the process's clock so far.
    int64_t stalledNanos_ = 0;
};

}  // namespace sim
