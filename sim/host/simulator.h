// The plugin loaded into a simulated game on Linux: the host core (host_core.h) on a ucontext
// fibre, with the trace read from the standard output stream as the plugin writes it.
//
// Constructing a Simulator is loading the library: the plugin's module-level state starts as a
// fresh load has it, and the loader's attach runs. Each RunFrame resumes the plugin's script for
// one frame, exactly as the host does; the plugin code is the same that ships in the .asi.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "game/host.h"
#include "game/platform.h"
#include "sim/host/host_core.h"
#include "sim/host/script_fiber.h"
#include "sim/world/world.h"

namespace sim {

struct SimulatorOptions {
    uint64_t seed = 1;
    // Also write the trace to the real standard output, as the game's process receives it.
    std::ostream* echoTrace = nullptr;
    bool attach = true;
    // Brimmaloch.ini as the plugin finds it beside the .asi: this file, read afresh at every read
    // (a test may rewrite it between reloads); "" for none.
    std::string settingsPath;
    // Or Brimmaloch.ini's text itself, which wins over the path.
    std::optional<std::string> settingsText;
    // Brimmaloch.log cannot be made in the game's folder (a folder of that name is in the way),
    // or is made there but takes no line (that disk is full): the log is made in
    // %LOCALAPPDATA%\Brimmaloch instead.
    bool logUnopenable = false;
    bool logDiskFull = false;
    // The game's folder cannot be written (a read-only mount, a player without the right): the
    // plugin's log and recordings go to %LOCALAPPDATA%\Brimmaloch.
    bool gameFolderReadOnly = false;
    // The disk under Brimmaloch-recordings/.
    RecordingDisk recordingDisk;
    // The functions an outdated host lacks, by their exported names.
    std::vector<std::string> missingHostFunctions;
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
    // The host's CTRL+R: the library unloaded (if loaded) and loaded again in the same process.
    // The plugin's state starts afresh; the world, the process's environment and its files stay.
    void ReloadLibrary();

    // One game frame: the world's inputs for the frame are set before, and cleared after.
    void RunFrame() { core_->RunFrame(); }
    void RunFrames(int count);

    // A keyboard message, as the host delivers it to the registered handler (any thread); one not
    // `delivered` never reaches it (HostCore::SendKeyMessage).
    void SendKeyMessage(uint32_t key, int32_t withAlt, int32_t wasDownBefore, int32_t isUpNow,
                        bool delivered = true) {
        core_->SendKeyMessage(key, withAlt, wasDownBefore, isUpNow, delivered);
    }

    ScriptFunction RegisteredScript() const { return core_->RegisteredScript(); }
    KeyboardHandler RegisteredKeyboardHandler() const { return core_->RegisteredKeyboardHandler(); }
    // The host core, for whatever drives the game: a scenario run (scenario_run.h).
    HostCore& Core() { return *core_; }
    // The module handle the loader gives the plugin.
    ModuleHandle Module() const { return module_; }

    // The game's folder beside the .asi: Brimmaloch.ini, Brimmaloch.log and the recordings.
    GameFolder& Folder() { return core_->Folder(); }
    // Brimmaloch.log as the process's disk holds it, one entry a line, as the plugin wrote it: the
    // lines of every load that went on with it. Empty while none was made.
    const std::vector<std::string>& PluginLog() const { return core_->OwnAnswers().folder.log; }
    bool PluginLogOpen() const { return core_->OwnAnswers().folder.logOpen; }
    // Whether the plugin made a Brimmaloch.log in this process.
    bool PluginLogMade() const { return core_->OwnAnswers().folder.logMade; }
    // Its size on the game's disk, line ends (CR LF) included.
    uint64_t PluginLogBytes() const { return core_->OwnAnswers().folder.logBytes; }
    // Makes Brimmaloch.log `bytes` larger without lines of its own, as the earlier loads of a
    // long session would.
    void GrowPluginLog(uint64_t bytes) { core_->OwnAnswers().folder.logBytes += bytes; }

    // The host's exports, as the plugin asks for them (sim_host.cpp).
    static Simulator* Active();
    int OnFindMissingHostFunctions(const char** missing, int capacity) const;

private:
    std::unique_ptr<TraceCapture> capture_;
    ModuleHandle module_;
    bool attached_ = false;
    SimulatorOptions options_;
};

}  // namespace sim
