// The script host's own bookkeeping, written once for every platform it runs on: what the plugin
// registered, the host's lines in the log, and the frame step. A platform adds only how the
// script runs on a fibre of its own and how the plugin's standard output comes back as trace
// lines: the Linux simulator (simulator.h) with a ucontext fibre and std::cout read as it is
// written, the stand-in ScriptHookRDR2.dll (standin/) with a Windows fibre and the C runtime's
// descriptor 1 read back from a file. What the game and the process answer is the core's
// GameAnswers (sim/answers/): the scenario world's own unless another kind is put in place. The
// core holds the native call being made; the world keeps what was answered.
//
// Plain standard C++: the stand-in host under Wine is built from the same file.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/host.h"
#include "sim/answers/game_answers.h"
#include "sim/answers/scenario_answers.h"
#include "sim/world/world.h"

namespace sim {

// What a platform gives the host core. There is one active core at a time (HostCore::Active).
class HostPlatform {
public:
    HostPlatform() = default;
    virtual ~HostPlatform() = default;
    HostPlatform(const HostPlatform&) = delete;
    HostPlatform& operator=(const HostPlatform&) = delete;

    // Runs HostCore::RunScript on the script's fibre until its next wait; the first call makes
    // the fibre.
    virtual void ResumeScript() = 0;
    // From scriptWait: back to the frame step. False when the caller is not on a script fibre.
    virtual bool YieldScript() = 0;
    // Whether the caller runs on the script's fibre now.
    virtual bool OnScriptFibre() const = 0;
    // The script's fibre goes where it waits, never to resume; nothing on its stack is unwound.
    virtual void DropScript() = 0;
    // Hands what the plugin has written since the last call, line by line, to HostCore::TraceLine.
    // A platform that reads the output as it is written has nothing to do here.
    virtual void CollectTrace() {}
};

struct HostOptions {
    uint64_t seed = 1;
    // The trace sink: each trace line also goes here, as the game's process receives it.
    std::ostream* echoTrace = nullptr;
    // Who speaks in a fatal message ("brimmaloch-sim: scriptWait outside the script fibre").
    const char* who = "brimmaloch-sim";
};

class HostCore {
public:
    HostCore(HostPlatform& platform, const HostOptions& options);
    ~HostCore();
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;

    // The active core, which the host functions and the script's fibre answer to; null if none.
    static HostCore* Active();

    World& world() { return *world_; }
    const World& world() const { return *world_; }
    // A fresh world seeded with `seed`, for a run that starts now. The registrations live in the
    // host, and what the host was asked so far carries over into the new world's log.
    void RenewWorld(uint64_t seed);

    // The host functions, as the plugin calls them.
    void ScriptRegister(ModuleHandle module, ScriptFunction script);
    void ScriptUnregister(ModuleHandle module);
    void ScriptWait(uint32_t milliseconds);
    void KeyboardHandlerRegister(KeyboardHandler handler);
    void KeyboardHandlerUnregister(KeyboardHandler handler);
    void NativeInit(uint64_t hash);
    void NativePush(uint64_t value);
    uint64_t* NativeCall();
    // The process's console release: only noted, in its place among the host's requests.
    void ReleaseConsole();
    // The process's services, as the answers give them.
    int64_t ReadClock() { return answers_->ReadClock(*world_); }
    uint32_t ReadEntropy(std::optional<uint32_t> drawBound) {
        return answers_->ReadEntropy(*world_, drawBound);
    }
    // Safe from any thread, as keyboard messages may arrive on another one.
    uint32_t ReadTickCount() const { return answers_->ReadTickCount(*world_); }

    // `answers` answer from now on, over those that answered until now. Answers that teach the
    // log nothing (a hostile game's) stop the world's call and draw logs: such runs are long.
    // Between frames.
    void PutAnswersOver(AnswersOver& answers);
    // The answers `answers` were put over answer again, if `answers` answer now, and the world's
    // call and draw logs are kept as they were before.
    void TakeAnswersOff(AnswersOver& answers);
    GameAnswers& Answers() { return *answers_; }
    // The scenario world's own answers, and the game folder they keep.
    ScenarioAnswers& OwnAnswers() { return own_; }
    GameFolder& Folder() { return own_.folder; }

    // One game frame: the world's inputs for the frame are set before, and cleared after.
    void RunFrame();
    // A keyboard message, handed to the registered handler as the host does (any thread). A
    // message not `delivered` never reaches it, as a release the game's window never gets while
    // it is in the background.
    void SendKeyMessage(uint32_t key, int32_t withAlt, int32_t wasDownBefore, int32_t isUpNow,
                        bool delivered = true);

    // A line of the host's own (or of whoever loads the plugin) in the log, after the trace
    // written so far.
    void Note(const std::string& text);
    // A line of the plugin's trace, from the platform.
    void TraceLine(const std::string& line);
    // The plugin flushed its output.
    void FlushTrace();
    // Brings the log up to date with what the plugin has written, before it is read.
    void Collect();

    ModuleHandle RegisteredModule() const { return module_; }
    ScriptFunction RegisteredScript() const { return script_; }
    // Runs `script` on the next fibre instead of the registered one: a replay that resumes a game
    // begun before its recording. A restart runs the registered script again.
    void ReplaceScript(ScriptFunction script) { replacement_ = script; }
    // The registered script starts again from the top, on a new fibre, at the next frame, as the
    // host does when the game re-creates its script threads (a story load). The old fibre is
    // dropped where it waits. Between frames.
    void RestartScript();
    KeyboardHandler RegisteredKeyboardHandler() const { return keyboardHandler_; }

    // What the script's fibre runs: the registered script, and a note should it ever return.
    static void RunScript();

private:
    [[noreturn]] void Fail(const char* message) const;

    HostPlatform& platform_;
    HostOptions options_;
    std::unique_ptr<World> world_;
    // The native call being made, its arguments pushed, and the result slot the plugin reads.
    sim::NativeCall pending_;
    uint64_t resultSlot_ = 0;
    ScenarioAnswers own_;
    GameAnswers* answers_ = &own_;
    // Whether the world logged calls and draws before each of the answers put over, in order.
    struct LogsUnder {
        const AnswersOver* answers;
        bool recordCalls;
        bool recordDraws;
    };
    std::vector<LogsUnder> logsUnder_;
    ModuleHandle module_ = nullptr;
    ScriptFunction script_ = nullptr;
    ScriptFunction replacement_ = nullptr;
    KeyboardHandler keyboardHandler_ = nullptr;
};

// Answers put over a core's for as long as this lives (HostCore::PutAnswersOver).
class AnswersInPlace {
public:
    AnswersInPlace(HostCore& core, AnswersOver& answers) : core_(core), answers_(answers) {
        core_.PutAnswersOver(answers_);
    }
    ~AnswersInPlace() { core_.TakeAnswersOff(answers_); }
    AnswersInPlace(const AnswersInPlace&) = delete;
    AnswersInPlace& operator=(const AnswersInPlace&) = delete;

private:
    HostCore& core_;
    AnswersOver& answers_;
};

}  // namespace sim
