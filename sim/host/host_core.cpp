/*
 * Keeps one simulated game going between the plugin, the platform's script fibre, the world and
 * the answers. Registration calls leave a script and a key handler here; a frame then resumes the
 * script, which runs until its wait switches back. Native calls are built up in one pending
 * record, answered, and handed to the world's log. Host lines first pull in outstanding trace, so
 * the log keeps the order in which things happened.
 */
#include "sim/host/host_core.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace sim {
namespace {
HostCore* active = nullptr;
}  // namespace

HostCore* HostCore::Active() {
    return active;
}

HostCore::HostCore(HostPlatform& platform, const HostOptions& options)
    : platform_(platform), options_(options), world_(std::make_unique<World>(options.seed)) {
    // Checked before `active` is set, so a second core aborts and leaves the first one's pointer
    // untouched.
    if (active != nullptr) {
        Fail("only one simulated game at a time");
    }
    active = this;
}

HostCore::~HostCore() {
    active = nullptr;
}

void HostCore::Fail(const char* message) const {
    std::fprintf(stderr, "%s: %s\n", options_.who, message);
    std::fflush(stderr);
    std::abort();
}

void HostCore::RenewWorld(uint64_t seed) {
    // Outstanding trace must reach the old world first, or it would turn up in the new one's log.
    Collect();
    // Copied out because replacing the world destroys the log these lines live in.
    std::vector<std::string> requests;
    for (const LogEntry& entry : world_->Log()) {
        if (entry.kind == LogEntry::Kind::Host) {
            requests.push_back(entry.text);
        }
    }
    world_ = std::make_unique<World>(seed);
    for (const std::string& request : requests) {
        world_->RecordHost(request);
    }
}

void HostCore::RunScript() {
    HostCore* core = Active();
    if (core == nullptr) {
        return;
    }
    const ScriptFunction script =
        core->replacement_ != nullptr ? core->replacement_ : core->script_;
    // Cleared before the call, since a script whose fibre is dropped at a wait never comes back
    // here to do it.
    core->replacement_ = nullptr;
    if (script != nullptr) {
        script();
    }
    // A script that returns has ended; the host never resumes it.
    core->Note("script returned");
}

void HostCore::RestartScript() {
    if (platform_.OnScriptFibre()) {
        Fail("the script restarted from its own fibre");
    }
    Note("script restarted");
    replacement_ = nullptr;
    platform_.DropScript();
}

void HostCore::ScriptRegister(ModuleHandle module, ScriptFunction script) {
    Note("scriptRegister");
    module_ = module;
    script_ = script;
}

void HostCore::ScriptUnregister(ModuleHandle module) {
    Note("scriptUnregister");
    // A call with another module's handle is noted but changes nothing.
    if (module != module_) {
        return;
    }
    module_ = nullptr;
    script_ = nullptr;
    // The script's stack goes with it; its frame never resumes.
    if (!platform_.OnScriptFibre()) {
        platform_.DropScript();
    }
}

void HostCore::ScriptWait(uint32_t milliseconds) {
    if (!platform_.OnScriptFibre()) {
        Fail("scriptWait outside the script fibre");
    }
    // Note collects the trace itself, so both branches bring the log up to date before the switch.
    if (world_->recordCalls) {
        Note("scriptWait(" + std::to_string(milliseconds) + ")");
    } else {
        Collect();
    }
    if (!platform_.YieldScript()) {
        Fail("scriptWait outside the script fibre");
    }
}

void HostCore::KeyboardHandlerRegister(KeyboardHandler handler) {
    Note("keyboardHandlerRegister");
    keyboardHandler_ = handler;
}

void HostCore::KeyboardHandlerUnregister(KeyboardHandler handler) {
    Note("keyboardHandlerUnregister");
    if (keyboardHandler_ == handler) {
        keyboardHandler_ = nullptr;
    }
}

void HostCore::NativeInit(uint64_t hash) {
    // Trace lines written before this call belong before it in the log.
    Collect();
    pending_ = sim::NativeCall{};
    pending_.frame = world_->frame;
    pending_.hash = hash;
}

void HostCore::NativePush(uint64_t value) {
    // Surplus arguments are counted but not stored: with room for n, push n+1 leaves `args` alone
    // and makes `argCount` n+1.
    if (pending_.argCount < static_cast<int>(pending_.args.size())) {
        pending_.args[static_cast<std::size_t>(pending_.argCount)] = value;
    }
    ++pending_.argCount;
}

uint64_t* HostCore::NativeCall() {
    pending_.result = answers_->AnswerNative(*world_, pending_);
    resultSlot_ = pending_.result;
    world_->KeepCall(pending_, answers_->AnswersTeachTheLog());
    return &resultSlot_;
}

void HostCore::PutAnswersOver(AnswersOver& answers) {
    answers.PutOver(*answers_);
    // Saved before the switch-off below. Silent answers A over logging ones save true, B over A
    // saves false; taking B off restores false, then A true.
    logsUnder_.push_back(LogsUnder{&answers, world_->recordCalls, world_->recordDraws});
    if (!answers.AnswersTeachTheLog()) {
        world_->recordCalls = false;
        world_->recordDraws = false;
    }
    answers_ = &answers;
}

void HostCore::TakeAnswersOff(AnswersOver& answers) {
    // Only the answers on top come off; with B over A, taking A off does nothing.
    if (answers_ != &answers) {
        return;
    }
    answers_ = &answers.Under();
    if (!logsUnder_.empty() && logsUnder_.back().answers == &answers) {
        world_->recordCalls = logsUnder_.back().recordCalls;
        world_->recordDraws = logsUnder_.back().recordDraws;
        logsUnder_.pop_back();
    }
}

void HostCore::ReleaseConsole() {
    Note("FreeConsole");
}

void HostCore::RunFrame() {
    world_->BeginFrame();
    if (script_ != nullptr) {
        platform_.ResumeScript();
    }
    // Collected before EndFrame, so the script's output is logged within the frame that wrote it.
    Collect();
    world_->EndFrame();
}

void HostCore::SendKeyMessage(uint32_t key, int32_t withAlt, int32_t wasDownBefore, int32_t isUpNow,
                              bool delivered) {
    const KeyboardHandler handler = keyboardHandler_;
    if (handler != nullptr && delivered) {
        handler(key, 1, 0, 0, withAlt, wasDownBefore, isUpNow);
    }
}

void HostCore::Note(const std::string& text) {
    Collect();
    world_->RecordHost(text);
}

void HostCore::TraceLine(const std::string& line) {
    // Recorded directly, as Note would call Collect, which may be what is delivering this line.
    world_->RecordTraceLine(line);
    if (options_.echoTrace != nullptr) {
        *options_.echoTrace << line << '\n';
    }
}

void HostCore::FlushTrace() {
    if (options_.echoTrace != nullptr) {
        options_.echoTrace->flush();
    }
}

void HostCore::Collect() {
    platform_.CollectTrace();
}

}  // namespace sim
