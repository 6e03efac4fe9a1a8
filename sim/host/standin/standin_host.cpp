// A stand-in for ScriptHookRDR2.dll: the same eight functions under the same export names, so
// that the real Brimmaloch.asi imports them from it as it would in the game, and Windows loads
// the stand-in with the .asi. It is the host core (sim/host/host_core.h) on the Windows platform:
// the registered script runs on a Windows fibre, one frame per resume, the plugin's standard
// output is read back as its trace, and the natives are answered from the simulated world that
// the Linux tests use. The loader finds it in the process after loading the .asi and drives it
// through the table in standin_driver.h.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "game/host.h"
#include "sim/answers/hostile_world.h"
#include "sim/host/host_core.h"
#include "sim/host/standin/import_patch.h"
#include "sim/host/standin/standin_driver.h"
#include "sim/host/standin/windows_platform.h"
#include "sim/run/scenario_run.h"
#include "sim/scenario/scenario.h"
#include "sim/world/log_line.h"
#include "sim/world/slot_values.h"
#include "sim/world/world.h"

// The host's functions; ScriptHookRDR2.def exports them under their decorated names. The types
// are the plugin's own (game/host.h), which are the host's in the x64 calling convention.
extern "C" {
void StandinScriptRegister(ModuleHandle module, ScriptFunction script);
void StandinScriptUnregister(ModuleHandle module);
void StandinScriptWait(uint32_t milliseconds);
void StandinKeyboardHandlerRegister(KeyboardHandler handler);
void StandinKeyboardHandlerUnregister(KeyboardHandler handler);
void StandinNativeInit(uint64_t hash);
void StandinNativePush64(uint64_t value);
uint64_t* StandinNativeCall();
const StandinDriver* StandinDriverTable();
}

namespace {

[[noreturn]] void Fail(const char* message) {
    std::fprintf(stderr, "ScriptHookRDR2 stand-in: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

sim::HostOptions CoreOptions() {
    sim::HostOptions options;
    options.who = "ScriptHookRDR2 stand-in";
    return options;
}

struct Host {
    standin::WindowsPlatform platform;
    sim::HostCore core{platform, CoreOptions()};
    // The scenario loaded for the loader, ready to play.
    std::optional<sim::ScenarioRun> run;
    std::string errorText;
    std::string logText;
    // Leave the high half of each 32-bit result as the slot held it, as the game does; the native
    // being called, and how many calls came before it.
    bool staleHighHalves = false;
    uint64_t pendingHash = 0;
    uint64_t callCount = 0;

    sim::World& world() { return core.world(); }
};

Host& Game() {
    static Host host;
    return host;
}

void DriverRunFrames(int32_t count) {
    for (int32_t index = 0; index < count; ++index) {
        Game().core.RunFrame();
    }
}

void DriverSendKeyMessage(uint32_t key, int32_t withAlt, int32_t wasDownBefore, int32_t isUpNow) {
    Game().core.SendKeyMessage(key, withAlt, wasDownBefore, isUpNow);
}

void DriverNote(const char* text) {
    Game().core.Note(text != nullptr ? text : "");
}

const char* DriverLogText() {
    Host& host = Game();
    host.core.Collect();
    host.logText.clear();
    for (const sim::LogEntry& entry : host.world().Log()) {
        host.logText += sim::FormatLogLine(entry);
        host.logText += '\n';
    }
    return host.logText.c_str();
}

void* DriverRegisteredModule() {
    return Game().core.RegisteredModule();
}
int32_t DriverHasScript() {
    return Game().core.RegisteredScript() != nullptr ? 1 : 0;
}
int32_t DriverHasKeyboardHandler() {
    return Game().core.RegisteredKeyboardHandler() != nullptr ? 1 : 0;
}

void DriverCaptureTrace(int32_t on) {
    standin::TraceCapture& capture = Game().platform.capture;
    if (on == 0) {
        capture.Stop();
    } else if (!capture.Start()) {
        Fail("cannot capture the standard output");
    }
}

// The system calls behind the plugin's clock, random device and tick count, answered by the
// world as the Linux simulator's platform functions answer them. Under Wine they would read the
// real machine: a scenario run would differ from one run to the next, and from the simulator's.
//
// The plugin's steady clock splits the counter into whole seconds (counter / frequency) and
// nanoseconds ((counter % frequency) * 1e9 / frequency). At 1e9 counts a second both are exact,
// so the plugin reads the world's nanoseconds unchanged; at Windows' usual 1e7 it would lose the
// last two digits of the world's 16666667 ns frame step.
constexpr LONGLONG kWorldCounterFrequency = 1000000000;

BOOL WINAPI WorldQueryPerformanceCounter(LARGE_INTEGER* count) {
    count->QuadPart = Game().core.ReadClock();
    return TRUE;
}

BOOL WINAPI WorldQueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = kWorldCounterFrequency;
    return TRUE;
}

// msvcrt's rand_s: a 32-bit value from the system's random source; std::random_device("rand_s")
// returns it as it is.
int __cdecl WorldRandS(unsigned int* value) {
    if (value == nullptr) {
        return EINVAL;
    }
    *value = Game().core.ReadEntropy(std::nullopt);
    return 0;
}

DWORD WINAPI WorldGetTickCount() {
    return Game().core.ReadTickCount();
}

// The process keeps its console: the release is only noted, in its place among the host's
// requests, as the Linux simulator notes it.
BOOL WINAPI NoteFreeConsole() {
    Game().core.ReleaseConsole();
    return TRUE;
}

const char* DriverAnswerSystemCalls(void* module) {
    Host& host = Game();
    standin::ImportReplacement replacements[] = {
        {"KERNEL32.dll", "QueryPerformanceCounter",
         reinterpret_cast<void*>(WorldQueryPerformanceCounter)},
        {"KERNEL32.dll", "QueryPerformanceFrequency",
         reinterpret_cast<void*>(WorldQueryPerformanceFrequency)},
        {"msvcrt.dll", "rand_s", reinterpret_cast<void*>(WorldRandS)},
        {"KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(WorldGetTickCount)},
        {"KERNEL32.dll", "FreeConsole", reinterpret_cast<void*>(NoteFreeConsole)},
    };
    host.errorText.clear();
    if (!standin::PatchImports(static_cast<HMODULE>(module), replacements,
                               sizeof replacements / sizeof replacements[0])) {
        host.errorText = "the module's import table cannot be read or written";
        return host.errorText.c_str();
    }
    for (const standin::ImportReplacement& replacement : replacements) {
        if (replacement.patched == 0) {
            host.errorText += host.errorText.empty() ? "not imported: " : ", ";
            host.errorText += std::string(replacement.dll) + "!" + replacement.function;
        }
    }
    return host.errorText.c_str();
}

// Whether anything but the plugin's registrations at attach has happened in the world since the
// script registered now was registered: a library that the host loaded again (its CTRL+R) starts
// afresh, as at the game's start.
bool FramesHaveRun(const sim::World& world) {
    const std::vector<sim::LogEntry>& log = world.Log();
    size_t registration = 0;
    int registeredAt = 0;
    for (size_t index = 0; index < log.size(); ++index) {
        if (log[index].kind == sim::LogEntry::Kind::Host && log[index].text == "scriptRegister") {
            registration = index;
            registeredAt = log[index].frame;
        }
    }
    if (world.frame != registeredAt) {
        return true;
    }
    for (size_t index = registration; index < log.size(); ++index) {
        if (log[index].kind != sim::LogEntry::Kind::Host) {
            return true;
        }
    }
    return false;
}

// Whether the scenario says what Brimmaloch.ini holds at the start, or from a later frame on in a
// way the stand-in cannot make of the game folder's file: the plugin's first read finds the
// player's file.
bool GivesStartSettings(const sim::Scenario& scenario) {
    if (scenario.settings) {
        return true;
    }
    for (const sim::ScenarioFrame& frame : scenario.frames) {
        if (frame.settings &&
            (frame.number <= 1 || (frame.settings->read != SettingsFileRead::Read &&
                                   frame.settings->read != SettingsFileRead::Missing))) {
            return true;
        }
    }
    return false;
}

// The game folder's Brimmaloch.ini, beside the loaded .asi, as the player edits it while the game
// runs: a frame's `settings` written to it before that frame (no file for a missing one), and the
// file as the player had it put back when the run ends.
class PlayerEditedSettings {
public:
    explicit PlayerEditedSettings(void* module) {
        wchar_t path[MAX_PATH];
        const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), path, MAX_PATH);
        // A name cut short or none would leave a Brimmaloch.ini of the current folder to write
        // and delete, not the game folder's.
        if (length == 0 || length >= MAX_PATH) {
            Fail("cannot name the loaded .asi's folder for its Brimmaloch.ini");
        }
        const std::wstring asi(path, length);
        path_ = asi.substr(0, asi.find_last_of(L"\\/") + 1) + L"Brimmaloch.ini";
    }
    ~PlayerEditedSettings() {
        if (saved_) {
            Put(original_);
        }
    }
    PlayerEditedSettings(const PlayerEditedSettings&) = delete;
    PlayerEditedSettings& operator=(const PlayerEditedSettings&) = delete;

    void Edit(const sim::SettingsFile& file) {
        if (!saved_) {
            original_ = Read();
            saved_ = true;
        }
        Put(file.read == SettingsFileRead::Read ? std::optional<std::string>(file.text)
                                                : std::nullopt);
    }

private:
    std::optional<std::string> Read() const {
        const HANDLE handle = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return std::nullopt;
        }
        std::string text;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
            text.append(buffer, got);
        }
        CloseHandle(handle);
        return text;
    }
    void Put(const std::optional<std::string>& text) const {
        if (!text) {
            DeleteFileW(path_.c_str());
            return;
        }
        const HANDLE handle = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            Fail("cannot write the game folder's Brimmaloch.ini");
        }
        DWORD written = 0;
        const BOOL wrote =
            text->empty() || WriteFile(handle, text->data(), static_cast<DWORD>(text->size()),
                                       &written, nullptr) != 0;
        CloseHandle(handle);
        if (wrote == 0 || written != text->size()) {
            Fail("cannot write the game folder's Brimmaloch.ini");
        }
    }

    std::wstring path_;
    bool saved_ = false;
    std::optional<std::string> original_;
};

// In the game nothing can set the host up before the plugin's DllMain runs: the host comes into
// the process as the .asi's import. So the scenario is loaded as a real host begins its work,
// after the registrations and before the first frame, and the world is renewed with the run's
// seed.
int32_t DriverLoadScenario(const char* path, uint64_t seed, int32_t hasSeed) {
    Host& host = Game();
    host.errorText.clear();
    host.core.Collect();
    if (FramesHaveRun(host.world())) {
        host.errorText = "a scenario must be loaded before the script's first frame";
        return 2;
    }
    try {
        host.run = sim::StartRun(sim::LoadScenarioFile(path != nullptr ? path : ""),
                                 hasSeed != 0 ? std::optional<uint64_t>(seed) : std::nullopt);
    } catch (const std::exception& error) {
        host.errorText = error.what();
        return 2;
    }
    if (GivesStartSettings(host.run->scenario)) {
        // The real plugin reads Brimmaloch.ini from the game's folder, which the stand-in leaves
        // as the player made it; later frames may only edit it as a player can.
        host.errorText = host.run->scenario.file +
                         ": the scenario gives Brimmaloch.ini; under the stand-in the plugin reads "
                         "the game folder's, so play it with brimmaloch-sim";
        host.run.reset();
        return 2;
    }
    if (host.run->scenario.startState) {
        // The .asi starts as a game's plugin does: no host hands it a state from before.
        host.errorText = host.run->scenario.file +
                         ": the scenario gives the plugin's startState, which the .asi takes from "
                         "no host; play it with brimmaloch-sim";
        host.run.reset();
        return 2;
    }
    host.core.RenewWorld(host.run->seed.value);
    return 0;
}

int32_t DriverPlayScenario(void (*writeText)(const char* text, void* context), void* context) {
    Host& host = Game();
    host.errorText.clear();
    if (!host.run) {
        host.errorText = "no scenario loaded";
        return 2;
    }
    std::string text;
    const sim::FrameObserver writeLog = [&](const sim::PlayedFrame& frame) {
        text.clear();
        for (const sim::LogEntry& entry : frame.world.Log()) {
            text += sim::FormatLogLine(entry);
            text += '\n';
        }
        writeText(text.c_str(), context);
    };
    PlayerEditedSettings settingsFile(host.core.RegisteredModule());
    const sim::Scenario& scenario = host.run->scenario;
    const sim::FrameObserver editSettings = [&](const sim::PlayedFrame& frame) {
        const sim::ScenarioFrame* next = scenario.FrameEntry(frame.number + 1);
        if (next != nullptr && next->settings) {
            settingsFile.Edit(*next->settings);
        }
    };
    try {
        sim::PlayRun(*host.run, host.core, {writeLog, editSettings});
    } catch (const std::exception& error) {
        host.errorText = error.what();
        return 2;
    }
    if (const std::optional<sim::RunFailure> failure = sim::Failure(*host.run)) {
        host.errorText = failure->headline + "\n" + failure->detail;
        return 1;
    }
    return 0;
}

const char* DriverErrorText() {
    return Game().errorText.c_str();
}

void DriverLeaveHighHalves(int32_t on) {
    Game().staleHighHalves = on != 0;
}

int32_t DriverPlayHostile(uint64_t seed, int32_t frames) {
    Host& host = Game();
    host.errorText.clear();
    host.core.Collect();
    if (FramesHaveRun(host.world())) {
        host.errorText = "a hostile game must begin before the script's first frame";
        return 2;
    }
    host.core.RenewWorld(seed);
    // Kept off the stack: the hostile world keeps the frame's answers.
    static std::optional<sim::HostileChoices> choices;
    static std::optional<sim::HostileWorld> hostile;
    choices.emplace(seed);
    sim::HostileOptions options;
    options.gameHandles = true;
    options.gameNames = true;
    options.steadyFrames = true;
    hostile.emplace(*choices, options);
    {
        const sim::AnswersInPlace hostileGame(host.core, *hostile);
        for (int32_t frame = 0; frame < frames; ++frame) {
            host.core.RunFrame();
        }
    }
    hostile.reset();
    return 0;
}

constexpr StandinDriver kDriver = {
    DriverRunFrames,
    DriverSendKeyMessage,
    DriverNote,
    DriverLogText,
    DriverRegisteredModule,
    DriverHasScript,
    DriverHasKeyboardHandler,
    DriverCaptureTrace,
    DriverAnswerSystemCalls,
    DriverLoadScenario,
    DriverPlayScenario,
    DriverErrorText,
    DriverLeaveHighHalves,
    DriverPlayHostile,
};

}  // namespace

void StandinScriptRegister(ModuleHandle module, ScriptFunction script) {
    Game().core.ScriptRegister(module, script);
}

void StandinScriptUnregister(ModuleHandle module) {
    Game().core.ScriptUnregister(module);
}

void StandinScriptWait(uint32_t milliseconds) {
    Game().core.ScriptWait(milliseconds);
}

void StandinKeyboardHandlerRegister(KeyboardHandler handler) {
    Game().core.KeyboardHandlerRegister(handler);
}

void StandinKeyboardHandlerUnregister(KeyboardHandler handler) {
    Game().core.KeyboardHandlerUnregister(handler);
}

void StandinNativeInit(uint64_t hash) {
    Host& host = Game();
    host.pendingHash = hash;
    host.core.NativeInit(hash);
}

void StandinNativePush64(uint64_t value) {
    Game().core.NativePush(value);
}

uint64_t* StandinNativeCall() {
    Host& host = Game();
    uint64_t* slot = host.core.NativeCall();
    const std::optional<NativeId> id = NativeIdOf(host.pendingHash);
    if (host.staleHighHalves && id) {
        *slot = sim::WithStaleHighHalf(*id, *slot, sim::StaleHalf(host.callCount));
    }
    ++host.callCount;
    return slot;
}

const StandinDriver* StandinDriverTable() {
    return &kDriver;
}
