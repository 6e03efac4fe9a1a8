#include "sim/host/simulator.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "plugin/entry.h"
#include "plugin/load_state.h"

namespace sim {
namespace {
Simulator* active = nullptr;
// Any unique address serves as the module handle.
char moduleIdentity;
}  // namespace

// Collects what the plugin writes to std::cout into trace lines.
class Simulator::TraceCapture : public std::streambuf {
public:
    TraceCapture(World& world, std::ostream* echo) : world_(world), echo_(echo) {}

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
        if (echo_ != nullptr) {
            echo_->flush();
        }
        return 0;
    }

private:
    void Put(char c) {
        if (c != '\n') {
            line_ += c;
            return;
        }
        world_.RecordTraceLine(line_);
        if (echo_ != nullptr) {
            *echo_ << line_ << '\n';
        }
        line_.clear();
    }

    World& world_;
    std::ostream* echo_;
    std::string line_;
};

Simulator* Simulator::Active() {
    return active;
}

Simulator::Simulator(const SimulatorOptions& options)
    : world(options.seed), options_(options), module_(&moduleIdentity) {
    if (active != nullptr) {
        std::fputs("brimmaloch-sim: only one simulated game at a time\n", stderr);
        std::abort();
    }
    active = this;
    ResetLoadState();
    savedCoutBuffer_ = std::cout.rdbuf();
    std::ostream* echo = options.echoTrace;
    if (echo == &std::cout) {
        // std::cout is about to feed the capture itself: echo to what it wrote to before.
        realStdout_ = std::make_unique<std::ostream>(savedCoutBuffer_);
        echo = realStdout_.get();
    }
    capture_ = std::make_unique<TraceCapture>(world, echo);
    std::cout.rdbuf(capture_.get());
    if (options.attach) {
        Attach();
    }
}

Simulator::~Simulator() {
    if (attached_) {
        Detach();
    }
    fiber_.reset();
    std::cout.rdbuf(savedCoutBuffer_);
    std::cout.clear();
    active = nullptr;
}

void Simulator::Attach() {
    world.RecordHost("DllMain(process attach)");
    HandleLoaderCall(module_, kProcessAttach);
    attached_ = true;
}

void Simulator::Detach() {
    world.RecordHost("DllMain(process detach)");
    HandleLoaderCall(module_, kProcessDetach);
    attached_ = false;
    // The host stops running a script it no longer has.
    fiber_.reset();
}

void Simulator::RunFrame() {
    world.BeginFrame();
    if (script_ != nullptr) {
        if (!fiber_) {
            fiber_ = std::make_unique<ScriptFiber>(script_);
        }
        fiber_->Resume();
    }
    world.EndFrame();
}

void Simulator::RunFrames(int count) {
    for (int index = 0; index < count; ++index) {
        RunFrame();
    }
}

void Simulator::SendKeyMessage(uint32_t key, int32_t withAlt, int32_t wasDownBefore,
                               int32_t isUpNow) {
    if (keyboardHandler_ != nullptr) {
        keyboardHandler_(key, 1, 0, 0, withAlt, wasDownBefore, isUpNow);
    }
}

void Simulator::OnScriptRegister(ModuleHandle module, ScriptFunction script) {
    world.RecordHost("scriptRegister");
    if (module == module_) {
        script_ = script;
    }
}

void Simulator::OnScriptUnregister(ModuleHandle module) {
    world.RecordHost("scriptUnregister");
    if (module == module_) {
        script_ = nullptr;
    }
}

void Simulator::OnKeyboardHandlerRegister(KeyboardHandler handler) {
    world.RecordHost("keyboardHandlerRegister");
    keyboardHandler_ = handler;
}

void Simulator::OnKeyboardHandlerUnregister(KeyboardHandler handler) {
    world.RecordHost("keyboardHandlerUnregister");
    if (keyboardHandler_ == handler) {
        keyboardHandler_ = nullptr;
    }
}

void Simulator::OnScriptWait(uint32_t milliseconds) {
    if (world.recordCalls) {
        world.RecordHost("scriptWait(" + std::to_string(milliseconds) + ")");
    }
    ScriptFiber* fiber = ScriptFiber::Current();
    if (fiber == nullptr) {
        std::fputs("brimmaloch-sim: scriptWait outside the script fibre\n", stderr);
        std::abort();
    }
    fiber->Yield();
}

void Simulator::OnReleaseConsole() {
    world.RecordHost("FreeConsole");
}

// A fresh log at every load of the library, as the game's file is.
bool Simulator::OnOpenPluginLog() {
    pluginLog_.clear();
    pluginLogOpen_ = !options_.logUnopenable;
    return pluginLogOpen_;
}

void Simulator::OnWritePluginLogLine(std::string_view line) {
    if (pluginLogOpen_) {
        pluginLog_.emplace_back(line);
    }
}

void Simulator::OnClosePluginLog() {
    pluginLogOpen_ = false;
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
