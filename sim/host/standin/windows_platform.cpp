/*
 * Runs the script on its own fibre and switches between it and the loader's thread. ResumeScript
 * returns when YieldScript, or the end of the script, switches back to hostFiber_.
 */
#include "sim/host/standin/windows_platform.h"

#include <cstdio>
#include <cstdlib>

namespace standin {
namespace {

[[noreturn]] void Fail(const char* message) {
    std::fprintf(stderr, "ScriptHookRDR2 stand-in: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

void WindowsPlatform::ResumeScript() {
    if (hostFiber_ == nullptr) {
        // The loader's thread becomes a fibre once, so that scriptWait can switch back to it.
        hostFiber_ = ConvertThreadToFiber(nullptr);
        if (hostFiber_ == nullptr) {
            Fail("cannot turn the loader's thread into a fibre");
        }
    }
    if (scriptFiber_ == nullptr) {
        scriptFiber_ = CreateFiber(0, ScriptFiberMain, this);
        if (scriptFiber_ == nullptr) {
            Fail("cannot create the script fibre");
        }
    }
    onScriptFiber_ = true;
    SwitchToFiber(scriptFiber_);
    onScriptFiber_ = false;
}

bool WindowsPlatform::YieldScript() {
    // Off the script fibre there is nothing to suspend, and hostFiber_ may still be null.
    if (!onScriptFiber_) {
        return false;
    }
    SwitchToFiber(hostFiber_);
    return true;
}

void WindowsPlatform::DropScript() {
    // Deleting the running fibre would end its thread. After a drop, the next resume starts the
    // script afresh.
    if (scriptFiber_ != nullptr && !onScriptFiber_) {
        DeleteFiber(scriptFiber_);
        scriptFiber_ = nullptr;
    }
}

VOID CALLBACK WindowsPlatform::ScriptFiberMain(LPVOID parameter) {
    sim::HostCore::RunScript();
    // The fibre must never run off its end.
    for (;;) {
        // Each resume after the script has returned comes straight back from here.
        SwitchToFiber(static_cast<WindowsPlatform*>(parameter)->hostFiber_);
    }
}

}  // namespace standin
