// The plugin loaded into a simulated game: the world, the host's registrations, the script's
// fibre, and the trace captured from the standard output stream.
//
// Constructing a Simulator is loading the library: the plugin's module-level state starts as a
// fresh load has it, and the loader's attach runs. Each RunFrame resumes the plugin's script for
// one frame, exactly as the host does; the plugin code is the same that ships in the .asi.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "game/host.h"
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
public:
    explicit Simulator(const SimulatorOptions& options = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    World world;

    // The loader's calls.
    void Attach();
    void Detach();

    // One game frame: the world's inputs for the frame are set before, and cleared after.
    void RunFrame();
    void RunFrames(int count);

    // A keyboard message, as the host delivers it to the registered handler (any thread).
    void SendKeyMessage(uint32_t key, int32_t withAlt, int32_t wasDownBefore, int32_t isUpNow);

    ScriptFunction RegisteredScript() const { return script_; }
    // Runs `script` on the fibre instead of the registered one (before the first frame): a replay
    // that resumes a game begun before the recording.
    void ReplaceScript(ScriptFunction script) { script_ = script; }
    KeyboardHandler RegisteredKeyboardHandler() const { return keyboardHandler_; }
    ModuleHandle Module() const { return module_; }

    // Called by the simulated host functions.
    static Simulator* Active();
    void OnScriptRegister(ModuleHandle module, ScriptFunction script);
    void OnScriptUnregister(ModuleHandle module);
    void OnKeyboardHandlerRegister(KeyboardHandler handler);
    void OnKeyboardHandlerUnregister(KeyboardHandler handler);
    void OnScriptWait(uint32_t milliseconds);
    void OnReleaseConsole();

private:
    class TraceCapture;

    SimulatorOptions options_;
    ModuleHandle module_;
    ScriptFunction script_ = nullptr;
    KeyboardHandler keyboardHandler_ = nullptr;
    std::unique_ptr<ScriptFiber> fiber_;
    std::unique_ptr<std::ostream> realStdout_;
    std::unique_ptr<TraceCapture> capture_;
    std::streambuf* savedCoutBuffer_ = nullptr;
    bool attached_ = false;
};

}  // namespace sim
