// The plugin loaded into a simulated game on Linux: the host core (host_core.h) on a ucontext
// fibre, with the trace read from the standard output stream as the plugin writes it.
//
// Constructing a Simulator is loading the library: the plugin's module-level state starts as a
// fresh load has it, and the loader's attach runs. Each RunFrame resumes the plugin's script for
// one frame, exactly as the host does; the plugin code is the same that ships in the .asi.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>

#include "game/host.h"
#include "sim/host/host_core.h"
#include "sim/host/script_fiber.h"
#include "sim/world/world.h"

namespace sim {

struct SimulatorOptions {
    uint64_t seed = 1;
    // Also write the trace to the real standard output, as the game's process receives it.
    std::ostream* echoTrace = nullptr;
    bool attach = true;
};

class Simulator {
    class Platform;
    class TraceCapture;

    std::streambuf* savedCoutBuffer_;
    std::unique_ptr<std::ostream> realStdout_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<HostCore> core_;

public:
    explicit Simulator(const SimulatorOptions& options = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The host core's world, for the whole life of the simulator.
    World& world;

    // The loader's calls.
    void Attach();
    void Detach();

    // One game frame: the world's inputs for the frame are set before, and cleared after.
    void RunFrame() { core_->RunFrame(); }
    void RunFrames(int count);

    // A keyboard message, as the host delivers it to the registered handler (any thread).
    void SendKeyMessage(uint32_t key, int32_t withAlt, int32_t wasDownBefore, int32_t isUpNow) {
        core_->SendKeyMessage(key, withAlt, wasDownBefore, isUpNow);
    }

    ScriptFunction RegisteredScript() const { return core_->RegisteredScript(); }
    KeyboardHandler RegisteredKeyboardHandler() const { return core_->RegisteredKeyboardHandler(); }
    // The host core, for whatever drives the game: a scenario run (scenario_run.h).
    HostCore& Core() { return *core_; }
    // The module handle the loader gives the plugin.
    ModuleHandle Module() const { return module_; }

private:
    std::unique_ptr<TraceCapture> capture_;
    ModuleHandle module_;
    bool attached_ = false;
};

}  // namespace sim
