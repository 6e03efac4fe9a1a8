// The script host and the process, as the simulated game provides them to the plugin.
#include <cstdio>
#include <cstdlib>

#include "game/host.h"
#include "game/platform.h"
#include "sim/host/host_core.h"

namespace {

sim::HostCore& Game() {
    sim::HostCore* core = sim::HostCore::Active();
    if (core == nullptr) {
        std::fputs("brimmaloch-sim: the plugin called its host with no simulated game\n", stderr);
        std::abort();
    }
    return *core;
}

}  // namespace

void scriptRegister(ModuleHandle module, ScriptFunction script) {
    Game().ScriptRegister(module, script);
}
void scriptUnregister(ModuleHandle module) {
    Game().ScriptUnregister(module);
}
void scriptWait(uint32_t milliseconds) {
    Game().ScriptWait(milliseconds);
}
void keyboardHandlerRegister(KeyboardHandler handler) {
    Game().KeyboardHandlerRegister(handler);
}
void keyboardHandlerUnregister(KeyboardHandler handler) {
    Game().KeyboardHandlerUnregister(handler);
}
void nativeInit(uint64_t hash) {
    Game().NativeInit(hash);
}
void nativePush64(uint64_t value) {
    Game().NativePush(value);
}
uint64_t* nativeCall() {
    return Game().NativeCall();
}

int64_t ReadSteadyClockNanos() {
    return Game().ReadClock();
}
uint32_t ReadRandomDevice(uint32_t drawBound) {
    return Game().ReadEntropy(drawBound);
}
uint32_t ReadTickCount() {
    return Game().ReadTickCount();
}
void ReleaseConsole() {
    Game().ReleaseConsole();
}
