// The stand-in host's platform under Windows: the plugin's script on a fibre of its own, one
// frame per resume as ScriptHookRDR2 runs it, and the process's standard output read back as the
// plugin's trace. The rest of the host is the host core (sim/host/host_core.h), as on Linux.
#pragma once

#include <windows.h>

#include "sim/host/host_core.h"
#include "sim/host/standin/trace_capture.h"

namespace standin {

class WindowsPlatform : public sim::HostPlatform {
public:
    void ResumeScript() override;
    bool YieldScript() override;
    bool OnScriptFibre() const override { return onScriptFiber_; }
    void DropScript() override;
    void CollectTrace() override { capture.Collect(); }

    // Hands each line to the active host core.
    TraceCapture capture{[](const std::string& line) { sim::HostCore::Active()->TraceLine(line); }};

private:
    static VOID CALLBACK ScriptFiberMain(LPVOID parameter);

    LPVOID hostFiber_ = nullptr;
    LPVOID scriptFiber_ = nullptr;
    // Whether the script fibre is the one running now.
    bool onScriptFiber_ = false;
};

}  // namespace standin
