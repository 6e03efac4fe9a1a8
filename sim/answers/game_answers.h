// What the game and the process answer the plugin, in one place: a native call, the clock, the
// random device, the tick count, the read of Brimmaloch.ini, and the plugin's own files beside the
// .asi (the log, the module's path, the recordings' folder and its writes). The host core asks
// its answers for each; the world only keeps the state and the log.
//
// Three kinds of game answer, side by side in this folder: the scenario world
// (scenario_answers.h, from the world's state and a simulated game folder), the hostile world
// (hostile_world.h) and a recording (recorded_game.h). The last two answer what they know and
// leave the rest to the answers they were put over (AnswersOver). Answers only answer: the host
// core puts them in place (HostCore::PutAnswersOver), and whoever drives the run restarts the
// script and sends the keys through the host.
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

    // The game: the result slot's value for the call (the host holds it pending, its arguments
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

    // The plugin's own files beside its module, and the process's mark of the library's loads
    // (game/platform.h).
    // Brimmaloch.ini as the game's folder holds it now (a scenario may change it as it plays).
    virtual SettingsFileRead ReadSettingsFile(const World& world, std::string& text,
                                              std::size_t maxBytes) = 0;
    virtual uint32_t FindPluginModule() = 0;
    virtual void MarkLogFileSetting(bool file) = 0;
    virtual bool LogFileSwitchedOff() const = 0;
    virtual PluginLogOpening OpenPluginLog() = 0;
    virtual PluginLogOpening MovePluginLog() = 0;
    virtual bool WritePluginLogLine(std::string_view line) = 0;
    virtual void ClosePluginLog() = 0;
    virtual const char* FindMisnamedSettingsFile() const = 0;
    virtual const char* PluginModulePath() const = 0;
    virtual const char* PluginLogFolder() const = 0;
    virtual bool CreateRecordingFile(RecordingFileStatus& status) = 0;
    virtual bool AppendRecordingFile(const uint8_t* bytes, std::size_t size,
                                     RecordingFileStatus& status) = 0;
    virtual bool CloseRecordingFile(RecordingFileStatus& status) = 0;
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
    SettingsFileRead ReadSettingsFile(const World& world, std::string& text,
                                      std::size_t maxBytes) override {
        return under_->ReadSettingsFile(world, text, maxBytes);
    }
    uint32_t FindPluginModule() override { return under_->FindPluginModule(); }
    void MarkLogFileSetting(bool file) override { under_->MarkLogFileSetting(file); }
    bool LogFileSwitchedOff() const override { return under_->LogFileSwitchedOff(); }
    PluginLogOpening OpenPluginLog() override { return under_->OpenPluginLog(); }
    PluginLogOpening MovePluginLog() override { return under_->MovePluginLog(); }
    bool WritePluginLogLine(std::string_view line) override {
        return under_->WritePluginLogLine(line);
    }
    void ClosePluginLog() override { under_->ClosePluginLog(); }
    const char* FindMisnamedSettingsFile() const override {
        return under_->FindMisnamedSettingsFile();
    }
    const char* PluginModulePath() const override { return under_->PluginModulePath(); }
    const char* PluginLogFolder() const override { return under_->PluginLogFolder(); }
    bool CreateRecordingFile(RecordingFileStatus& status) override {
        return under_->CreateRecordingFile(status);
    }
    bool AppendRecordingFile(const uint8_t* bytes, std::size_t size,
                             RecordingFileStatus& status) override {
        return under_->AppendRecordingFile(bytes, size, status);
    }
    bool CloseRecordingFile(RecordingFileStatus& status) override {
        return under_->CloseRecordingFile(status);
    }

    // The answers these are put over; put over others instead.
    GameAnswers& Under() const { return *under_; }
    void PutOver(GameAnswers& under) { under_ = &under; }

private:
    GameAnswers* under_ = nullptr;
};

}  // namespace sim
