// The script host and the process, as the simulated game provides them to the plugin.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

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

int FindMissingHostFunctions(const char* missing[kHostFunctionCount]) {
    return Game().OnFindMissingHostFunctions(missing, kHostFunctionCount);
}

bool OpenPluginLog(ModuleHandle /*module*/) {
    return Game().OnOpenPluginLog();
}
void WritePluginLogLine(const char* text, size_t length) {
    Game().OnWritePluginLogLine(std::string_view(text, length));
}
void ClosePluginLog() {
    Game().OnClosePluginLog();
}
const char* PluginModulePath() {
    return "(simulated game folder)/Brimmaloch.asi";
}

SettingsFileRead ReadPluginSettingsFile(std::string& text, size_t maxBytes) {
    text.clear();
    const std::string& path = Game().Options().settingsPath;
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) {
        return SettingsFileRead::Missing;
    }
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        return SettingsFileRead::Unreadable;
    }
    if (size > maxBytes) {
        return SettingsFileRead::TooLarge;
    }
    std::ifstream file(path, std::ios::binary);
    text.resize(static_cast<size_t>(size));
    if (!file.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        text.clear();
        return SettingsFileRead::Unreadable;
    }
    return SettingsFileRead::Read;
}
