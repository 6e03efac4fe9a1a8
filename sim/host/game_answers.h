// What the game and the process answer the plugin, in one place: a native call, the clock, the
// random device, the tick count, the read of Brimmaloch.ini, and the plugin's own files beside the
// .asi (the log, the module's path, the recordings' folder and its writes). The host core asks
// its answers for each; the world only keeps the state and the log.
//
// Three kinds of game answer: the scenario world (ScenarioAnswers, from the world's state and a
// simulated game folder), the hostile world (sim/world/hostile_world.h) and a recording
// (sim/replay/replay.h). The last two answer what they know and leave the rest to the answers they
// were put over (AnswersOver).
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
#include "sim/world/world.h"

namespace sim {

class GameAnswers {
public:
    GameAnswers() = default;
    virtual ~GameAnswers() = default;
    GameAnswers(const GameAnswers&) = delete;
    GameAnswers& operator=(const GameAnswers&) = delete;

    // The game: the result slot's value for the call (the world holds it pending, its arguments
    // pushed); it may write through the call's pointer arguments.
    virtual uint64_t AnswerNative(World& world, NativeCall& call) = 0;
    // Whether the answers are a game's, so that the log may learn the texts behind its handles and
    // keep the lines spoken; a hostile world's answers teach it nothing.
    virtual bool AnswersTeachTheLog() const = 0;

    // The process: the steady clock in nanoseconds, the random device (read for a draw below
    // `drawBound`, or with no bound known: msvcrt's rand_s under the stand-in host) and the tick
    // count. The tick count is read from any thread, as keyboard messages may arrive on another.
    virtual int64_t ReadClock(const World& world) = 0;
    virtual uint32_t ReadEntropy(World& world, std::optional<uint32_t> drawBound) = 0;
    virtual uint32_t ReadTickCount(const World& world) const = 0;

    // The plugin's own files beside its module (game/platform.h).
    virtual SettingsFileRead ReadSettingsFile(std::string& text, std::size_t maxBytes) = 0;
    virtual bool OpenPluginLog() = 0;
    virtual void WritePluginLogLine(std::string_view line) = 0;
    virtual void ClosePluginLog() = 0;
    virtual const char* PluginModulePath() const = 0;
    virtual bool CreateRecordingFile() = 0;
    virtual bool AppendRecordingFile(const uint8_t* bytes, std::size_t size) = 0;
    virtual void CloseRecordingFile() = 0;
};

// The disk under the recordings' folder: room for so many more bytes (none: no limit), a folder
// that takes no new file (read-only), and a stall: each write keeps the plugin waiting, and the
// process's clock moves on by that much meanwhile.
struct RecordingDisk {
    std::optional<std::size_t> room;
    bool refusesNewFiles = false;
    int64_t stallNanos = 0;
};

// The game's folder as the simulator lays it out for the plugin.
struct GameFolder {
    // Brimmaloch.ini: this file, read afresh at every read (a test may rewrite it between
    // reloads), or this text, which wins over the path; neither: no Brimmaloch.ini.
    std::string settingsPath;
    std::optional<std::string> settingsText;
    // Brimmaloch.log of the current load, one entry a line; it cannot be opened when a folder of
    // that name is in the way or another process holds the file.
    std::vector<std::string> log;
    bool logOpen = false;
    bool logUnopenable = false;
    std::string modulePath = "(simulated game folder)/Brimmaloch.asi";
    // Brimmaloch-recordings/: each file's bytes in order.
    std::vector<std::string> recordings;
    bool recordingOpen = false;
    RecordingDisk disk;
};

// The scenario world's answers: the world's state for the game, `folder` for the plugin's files.
class ScenarioAnswers : public GameAnswers {
public:
    GameFolder folder;

    uint64_t AnswerNative(World& world, NativeCall& call) override { return world.Answer(call); }
    bool AnswersTeachTheLog() const override { return true; }
    int64_t ReadClock(const World& world) override { return world.ReadClock() + stalledNanos_; }
    uint32_t ReadEntropy(World& world, std::optional<uint32_t> drawBound) override {
        return world.ReadEntropy(drawBound);
    }
    uint32_t ReadTickCount(const World& world) const override {
        return world.ReadTickCount() + static_cast<uint32_t>(stalledNanos_ / 1000000);
    }
    SettingsFileRead ReadSettingsFile(std::string& text, std::size_t maxBytes) override;
    bool OpenPluginLog() override;
    void WritePluginLogLine(std::string_view line) override;
    void ClosePluginLog() override;
    const char* PluginModulePath() const override { return folder.modulePath.c_str(); }
    bool CreateRecordingFile() override;
    bool AppendRecordingFile(const uint8_t* bytes, std::size_t size) override;
    void CloseRecordingFile() override;

private:
    // What the disk's stalls have cost the process's clock so far.
    int64_t stalledNanos_ = 0;
};

// Answers as the answers it is put over do; a kind of game that knows some answers better
// overrides those. It must be put over others before it answers anything.
class AnswersOver : public GameAnswers {
public:
    AnswersOver() = default;
    explicit AnswersOver(GameAnswers& under) : under_(&under) {}

    uint64_t AnswerNative(World& world, NativeCall& call) override {
        return under_->AnswerNative(world, call);
    }
    bool AnswersTeachTheLog() const override { return under_->AnswersTeachTheLog(); }
    int64_t ReadClock(const World& world) override { return under_->ReadClock(world); }
    uint32_t ReadEntropy(World& world, std::optional<uint32_t> drawBound) override {
        return under_->ReadEntropy(world, drawBound);
    }
    uint32_t ReadTickCount(const World& world) const override {
        return under_->ReadTickCount(world);
    }
    SettingsFileRead ReadSettingsFile(std::string& text, std::size_t maxBytes) override {
        return under_->ReadSettingsFile(text, maxBytes);
    }
    bool OpenPluginLog() override { return under_->OpenPluginLog(); }
    void WritePluginLogLine(std::string_view line) override { under_->WritePluginLogLine(line); }
    void ClosePluginLog() override { under_->ClosePluginLog(); }
    const char* PluginModulePath() const override { return under_->PluginModulePath(); }
    bool CreateRecordingFile() override { return under_->CreateRecordingFile(); }
    bool AppendRecordingFile(const uint8_t* bytes, std::size_t size) override {
        return under_->AppendRecordingFile(bytes, size);
    }
    void CloseRecordingFile() override { under_->CloseRecordingFile(); }

protected:
    GameAnswers& Under() const { return *under_; }
    // Put over other answers instead.
    void PutOver(GameAnswers& under) { under_ = &under; }

private:
    GameAnswers* under_ = nullptr;
};

}  // namespace sim
