#include "sim/host/simulator.h"

#include <iostream>
#include <string>

#include "plugin/entry.h"
#include "plugin/load_state.h"

namespace sim {
namespace {
// Any unique address serves as the module handle.
char moduleIdentity;
// The simulator whose process the plugin runs in now.
Simulator* activeSimulator = nullptr;

HostOptions CoreOptions(const SimulatorOptions& options, std::ostream* realStdout) {
    HostOptions core;
    core.seed = options.seed;
    // std::cout is about to feed the capture itself: echo to what it wrote to before.
    core.echoTrace = options.echoTrace == &std::cout ? realStdout : options.echoTrace;
    return core;
}
}  // namespace

// The script's fibre: a stack of its own, made on the first frame, dropped with the script.
class Simulator::Platform : public HostPlatform {
public:
    void ResumeScript() override {
        if (!fiber_) {
            fiber_ = std::make_unique<ScriptFiber>(&HostCore::RunScript);
        }
        fiber_->Resume();
    }
    // Whichever fibre the script runs on, also one a test started itself.
    bool YieldScript() override {
        ScriptFiber* fiber = ScriptFiber::Current();
        if (fiber == nullptr) {
            return false;
        }
        fiber->Yield();
        return true;
    }
    bool OnScriptFibre() const override { return ScriptFiber::Current() != nullptr; }
    void DropScript() override { fiber_.reset(); }

private:
    std::unique_ptr<ScriptFiber> fiber_;
};

// Hands what the plugin writes to std::cout to the host core line by line, as it is written.
class Simulator::TraceCapture : public std::streambuf {
public:
    explicit TraceCapture(HostCore& core) : core_(core) {}

protected:
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) {
            return traits_type::not_eof(c);
        }
        Put(traits_type::to_char_type(c));
        return c;
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        for (std::streamsize index = 0; index < count; ++index) {
            Put(text[index]);
        }
        return count;
    }

    int sync() override {
        core_.FlushTrace();
        return 0;
    }

private:
    void Put(char c) {
        if (c != '\n') {
            line_ += c;
            return;
        }
        core_.TraceLine(line_);
        line_.clear();
    }

    HostCore& core_;
    std::string line_;
};

Simulator::Simulator(const SimulatorOptions& options)
    : savedCoutBuffer_(std::cout.rdbuf()),
      realStdout_(options.echoTrace == &std::cout ? std::make_unique<std::ostream>(savedCoutBuffer_)
                                                  : nullptr),
      platform_(std::make_unique<Platform>()),
      core_(std::make_unique<HostCore>(*platform_, CoreOptions(options, realStdout_.get()))),
      world(core_->world()),
      capture_(std::make_unique<TraceCapture>(*core_)),
      module_(&moduleIdentity),
      options_(options) {
    activeSimulator = this;
    GameFolder& folder = core_->Folder();
    folder.settingsPath = options.settingsPath;
    if (options.settingsText) {
        world.state.settingsFile = SettingsFile{SettingsFileRead::Read, *options.settingsText};
    }
    folder.logUnopenable = options.logUnopenable;
    folder.logDiskFull = options.logDiskFull;
    folder.disk = options.recordingDisk;
    folder.readOnly = options.gameFolderReadOnly;
    ResetLoadState();
    std::cout.rdbuf(capture_.get());
    if (options.attach) {
        Attach();
    }
}

Simulator::~Simulator() {
    if (attached_) {
        Detach();
    }
    platform_->DropScript();
    std::cout.rdbuf(savedCoutBuffer_);
    std::cout.clear();
    if (activeSimulator == this) {
        activeSimulator = nullptr;
    }
}

Simulator* Simulator::Active() {
    return activeSimulator;
}

void Simulator::Attach() {
    core_->Note("DllMain(process attach)");
    HandleLoaderCall(module_, kProcessAttach);
    attached_ = true;
}

void Simulator::Detach() {
    core_->Note("DllMain(process detach)");
    HandleLoaderCall(module_, kProcessDetach);
    attached_ = false;
    // The host stops running a script it no longer has.
    platform_->DropScript();
}

void Simulator::ReloadLibrary() {
    if (attached_) {
        Detach();
    }
    ResetLoadState();
    Attach();
}

void Simulator::RunFrames(int count) {
    for (int index = 0; index < count; ++index) {
        RunFrame();
    }
}

int Simulator::OnFindMissingHostFunctions(const char** missing, int capacity) const {
    int count = 0;
    for (const std::string& name : options_.missingHostFunctions) {
        if (count < capacity) {
            missing[count++] = name.c_str();
        }
    }
    return count;
}

}  // namespace sim
