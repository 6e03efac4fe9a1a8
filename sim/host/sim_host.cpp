// The script host and the process, as the simulated game provides them to the plugin.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "game/host.h"
#include "game/platform.h"
#include "sim/host/host_core.h"
#include "sim/host/simulator.h"

namespace {

sim::HostCore& Game() {
    sim::HostCore* core = sim::HostCore::Active();
    if (core == nullptr) {
        std::fputs("brimmaloch-sim: the plugin called its host with no simulated game\n", stderr);
        std::abort();
    }
    return *core;
}

// The process around the plugin: its files and the host's exports.
sim::Simulator& Process() {
    sim::Simulator* simulator = sim::Simulator::Active();
    if (simulator == nullptr) {
        std::fputs("brimmaloch-sim: the plugin asked for its files with no simulated game\n",
                   stderr);
        std::abort();
    }
    return *simulator;
}

// Whether the open recording file took its first write.
bool recordingFileWritten = false;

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
bool ReadKeyDown(uint32_t virtualKey) {
    return Game().KeyDown(virtualKey);
}

int FindMissingHostFunctions(const char* missing[kHostFunctionCount]) {
    return Process().OnFindMissingHostFunctions(missing, kHostFunctionCount);
}

uint32_t FindPluginModule(ModuleHandle /*module*/) {
    return Process().OnFindPluginModule();
}
PluginLogOpening OpenPluginLog() {
    return Process().OnOpenPluginLog();
}
void WritePluginLogLine(const char* text, size_t length) {
    Process().OnWritePluginLogLine(std::string_view(text, length));
}
void ClosePluginLog() {
    Process().OnClosePluginLog();
}
const char* PluginModulePath() {
    return "(simulated game folder)/Brimmaloch.asi";
}
const char* PluginLogFolder() {
    return Process().PluginLogInLocalAppData() ? "(simulated local app data)/Brimmaloch"
                                               : "(simulated game folder)";
}

SettingsFileRead ReadPluginSettingsFile(std::string& text, size_t maxBytes) {
    text.clear();
    if (Process().settingsOverride) {
        return Process().settingsOverride(text);
    }
    // A scenario's Brimmaloch.ini, as the game's folder holds it now.
    if (const std::optional<sim::SettingsFile>& folder = Game().world().state.settingsFile) {
        if (folder->read != SettingsFileRead::Read) {
            return folder->read;
        }
        if (folder->text.size() > maxBytes) {
            return SettingsFileRead::TooLarge;
        }
        text = folder->text;
        return SettingsFileRead::Read;
    }
    if (const std::optional<std::string>& given = Process().Options().settingsText) {
        if (given->size() > maxBytes) {
            return SettingsFileRead::TooLarge;
        }
        text = *given;
        return SettingsFileRead::Read;
    }
    const std::string& path = Process().Options().settingsPath;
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

// The world keeps each recording file's bytes; its disk may have room for only so many.
bool CreateRecordingFile(RecordingFileStatus& status) {
    sim::World& world = Game().world();
    world.recordingFiles.emplace_back();
    world.recordingFileOpen = true;
    recordingFileWritten = false;
    const std::string path = "(simulated game folder)/Brimmaloch-recordings/recording-" +
                             std::to_string(world.recordingFiles.size()) + ".bmrec";
    SetStatusText(status.path, path.c_str());
    return true;
}
bool AppendRecordingFile(const uint8_t* bytes, size_t size, RecordingFileStatus& status) {
    sim::World& world = Game().world();
    if (!world.recordingFileOpen) {
        SetStatusText(status.reason, "the file is closed");
        return false;
    }
    if (world.recordingDiskRoom) {
        if (*world.recordingDiskRoom < size) {
            SetStatusText(status.reason, "there is not enough space on the disk");
            return false;
        }
        *world.recordingDiskRoom -= size;
    }
    world.recordingFiles.back().append(reinterpret_cast<const char*>(bytes), size);
    recordingFileWritten = true;
    return true;
}
bool CloseRecordingFile(RecordingFileStatus& /*status*/) {
    sim::World& world = Game().world();
    world.recordingFileOpen = false;
    // A file whose first write failed holds no recording: the platform removes it.
    if (!recordingFileWritten && !world.recordingFiles.empty()) {
        world.recordingFiles.pop_back();
    }
    return true;
}
