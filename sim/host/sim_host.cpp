// The script host and the process, as the simulated game provides them to the plugin.
#include <cstdio>
#include <cstdlib>

#include "game/host.h"
#include "game/platform.h"
#include "sim/host/simulator.h"

namespace {

sim::Simulator& Game() {
    sim::Simulator* simulator = sim::Simulator::Active();
    if (simulator == nullptr) {
        std::fputs("brimmaloch-sim: the plugin called its host with no simulated game\n", stderr);
        std::abort();
    }
    return *simulator;
}

}  // namespace

void scriptRegister(ModuleHandle module, ScriptFunction script) {
    Game().OnScriptRegister(module, script);
}
void scriptUnregister(ModuleHandle module) {
    Game().OnScriptUnregister(module);
}
void scriptWait(uint32_t milliseconds) {
    Game().OnScriptWait(milliseconds);
}
void keyboardHandlerRegister(KeyboardHandler handler) {
    Game().OnKeyboardHandlerRegister(handler);
}
void keyboardHandlerUnregister(KeyboardHandler handler) {
    Game().OnKeyboardHandlerUnregister(handler);
}
void nativeInit(uint64_t hash) {
    Game().world.NativeInit(hash);
}
void nativePush64(uint64_t value) {
    Game().world.NativePush(value);
}
uint64_t* nativeCall() {
    return Game().world.NativeCallNow();
}

int64_t ReadSteadyClockNanos() {
    return Game().world.ReadClock();
}
uint32_t ReadRandomDevice(uint32_t drawBound) {
    return Game().world.ReadEntropy(drawBound);
}
uint32_t ReadTickCount() {
    return Game().world.ReadTickCount();
}
void ReleaseConsole() {
    Game().OnReleaseConsole();
}

bool CreateRecordingFile() {
    sim::World& world = Game().world;
    world.recordingFiles.emplace_back();
    world.recordingFileOpen = true;
    return true;
}
bool AppendRecordingFile(const uint8_t* bytes, size_t size) {
    sim::World& world = Game().world;
    if (!world.recordingFileOpen) {
        return false;
    }
    if (world.recordingDiskRoom) {
        if (*world.recordingDiskRoom < size) {
            return false;
        }
        *world.recordingDiskRoom -= size;
    }
    world.recordingFiles.back().append(reinterpret_cast<const char*>(bytes), size);
    return true;
}
void CloseRecordingFile() {
    Game().world.recordingFileOpen = false;
}
