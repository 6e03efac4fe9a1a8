// The script host and the process, as the simulated game provides them to the plugin.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "game/host.h"
#include "game/platform.h"
#include "sim/host/host_core.h"
#include "sim/host/simulator.h"

namespace {

// Looks the core up on every call, so nothing here outlives a simulator. With no core there is no
// sensible value to return, for instance from nativeCall, so the process stops.
sim::HostCore& Game() {
    sim::HostCore* core = sim::HostCore::Active();
    if (core == nullptr) {
        std::fputs("brimmaloch-sim: the plugin called its host with no simulated game\n", stderr);
        std::abort();
    }
    return *core;
}

// The process around the plugin: the host's exports.
sim::Simulator& Process() {
    // The missing-function list is in the Simulator's options, so a core alone is not enough here.
    sim::Simulator* simulator = sim::Simulator::Active();
    if (simulator == nullptr) {
        std::fputs("brimmaloch-sim: the plugin asked for its files with no simulated game\n",
                   stderr);
        std::abort();
    }
    return *simulator;
}

}  // namespace

void scriptRegister(ModuleHandle module, ScriptFunction script) {
    Game().ScriptRegister(module, script);
}
void scriptUnregister(ModuleHandle module) {
    Game().ScriptUnregister(module);
}
// Returns only once a later frame resumes the fibre; if the fibre is dropped meanwhile, it never
// returns.
void scriptWait(uint32_t milliseconds) {
    Game().ScriptWait(milliseconds);
}
void keyboardHandlerRegister(KeyboardHandler handler) {
    Game().KeyboardHandlerRegister(handler);
}
void keyboardHandlerUnregister(KeyboardHandler handler) {
    Game().KeyboardHandlerUnregister(handler);
}
// Starts a new call and discards any arguments pushed before. The order is nativeInit, one
// nativePush64 per argument, then nativeCall: pushing 7 and then 9 fills args[0] and args[1].
void nativeInit(uint64_t hash) {
    Game().NativeInit(hash);
}
void nativePush64(uint64_t value) {
    Game().NativePush(value);
}
// The pointer leads to the core's single result slot, which the next nativeCall overwrites, so
// read the result first.
uint64_t* nativeCall() {
    return Game().NativeCall();
}

int64_t ReadSteadyClockNanos() {
    return Game().ReadClock();
}
uint32_t ReadRandomDevice(uint32_t drawBound) {
    // The bound becomes a filled optional, so even 0 arrives as a value and not as an absent
    // bound.
    return Game().ReadEntropy(drawBound);
}
uint32_t ReadTickCount() {
    return Game().ReadTickCount();
}
void ReleaseConsole() {
    Game().ReleaseConsole();
}

// Returns how many entries were written, at most kHostFunctionCount. The names point into the
// Simulator's own options and last only as long as it does.
int FindMissingHostFunctions(const char* missing[kHostFunctionCount]) {
    return Process().OnFindMissingHostFunctions(missing, kHostFunctionCount);
}

uint32_t FindPluginModule(ModuleHandle /*module*/) {
    return Game().Answers().FindPluginModule();
}
// The simulator loads one copy of the library, and has no loader lock.
const char* OtherPluginModulePath() {
    return "";
}
const char* SecondPluginModulePath() {
    return "";
}
void ReleasePluginModule() {}
void NoteLoaderLock(bool /*held*/) {}
// Goes to the answers now in force, so answers put over the core's own take these log calls too.
void MarkLogFileSetting(bool file) {
    Game().Answers().MarkLogFileSetting(file);
}
bool LogFileSwitchedOff() {
    return Game().Answers().LogFileSwitchedOff();
}
PluginLogOpening OpenPluginLog() {
    return Game().Answers().OpenPluginLog();
}
PluginLogOpening MovePluginLog() {
    return Game().Answers().MovePluginLog();
}
bool WritePluginLogLine(const char* text, size_t length) {
    // The length marks the end, so the text needs no terminator; the view only borrows the
    // caller's buffer.
    return Game().Answers().WritePluginLogLine(std::string_view(text, length));
}
const char* FindMisnamedSettingsFile() {
    return Game().Answers().FindMisnamedSettingsFile();
}
void ClosePluginLog() {
    Game().Answers().ClosePluginLog();
}
const char* PluginModulePath() {
    return Game().Answers().PluginModulePath();
}
const char* PluginLogFolder() {
    return Game().Answers().PluginLogFolder();
}

SettingsFileRead ReadPluginSettingsFile(std::string& text, size_t maxBytes) {
    // The world goes along because settings given as text are kept in its state.
    return Game().Answers().ReadSettingsFile(Game().world(), text, maxBytes);
}

// No recording state is kept here: create, append and close meet only in the answers, so swapping
// those midway sends later calls elsewhere.
bool CreateRecordingFile(RecordingFileStatus& status) {
    return Game().Answers().CreateRecordingFile(status);
}
bool AppendRecordingFile(const uint8_t* bytes, size_t size, RecordingFileStatus& status) {
    return Game().Answers().AppendRecordingFile(bytes, size, status);
}
bool CloseRecordingFile(RecordingFileStatus& status) {
    return Game().Answers().CloseRecordingFile(status);
}
