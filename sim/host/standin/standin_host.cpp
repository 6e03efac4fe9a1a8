// A stand-in for ScriptHookRDR2.dll: the same eight functions under the same export names, so
// that the real Brimmaloch.asi imports them from it as it would in the game, and Windows loads
// the stand-in with the .asi. It runs the registered script on a Windows fibre, one frame per
// resume, and answers the natives from the simulated world that the Linux tests use; the loader
// finds it in the process after loading the .asi and drives it through the table in
// standin_driver.h.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/scenario/expectations.h"
#include "sim/scenario/scenario.h"
#include "sim/host/standin/import_patch.h"
#include "sim/host/standin/standin_driver.h"
#include "sim/host/standin/trace_capture.h"
#include "sim/world/world.h"

using StandinScriptFunction = void (*)();
using StandinKeyboardHandler = void (*)(DWORD key, WORD repeats, BYTE scanCode, BOOL isExtended,
                                        BOOL isWithAlt, BOOL wasDownBefore, BOOL isUpNow);

// The host's functions; ScriptHookRDR2.def exports them under their decorated names.
extern "C" {
void StandinScriptRegister(HMODULE module, StandinScriptFunction script);
void StandinScriptUnregister(HMODULE module);
void StandinScriptWait(DWORD milliseconds);
void StandinKeyboardHandlerRegister(StandinKeyboardHandler handler);
void StandinKeyboardHandlerUnregister(StandinKeyboardHandler handler);
void StandinNativeInit(UINT64 hash);
void StandinNativePush64(UINT64 value);
PUINT64 StandinNativeCall();
const StandinDriver* StandinDriverTable();
}

namespace {

struct Host {
    // Replaced by a fresh one, with the scenario's seed, when a scenario is loaded.
    std::unique_ptr<sim::World> worldStore = std::make_unique<sim::World>();
    std::optional<sim::Scenario> scenario;
    uint64_t scenarioSeed = 0;
    std::string errorText;
    standin::TraceCapture capture{
        [](const std::string& line) { Game().world().RecordTraceLine(line); }};
    HMODULE scriptModule = nullptr;
    StandinScriptFunction script = nullptr;
    StandinKeyboardHandler keyboardHandler = nullptr;
    LPVOID hostFiber = nullptr;
    LPVOID scriptFiber = nullptr;
    // Whether the script fibre is the one running now.
    bool onScriptFiber = false;
    std::string logText;

    sim::World& world() { return *worldStore; }

    static Host& Game() {
        static Host host;
        return host;
    }
};

Host& Game() {
    return Host::Game();
}

[[noreturn]] void Fail(const char* message) {
    std::fprintf(stderr, "ScriptHookRDR2 stand-in: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

VOID CALLBACK ScriptFiberMain(LPVOID /*parameter*/) {
    Host& host = Game();
    if (host.script != nullptr) {
        host.script();
    }
    // A script that returns has ended; the fibre must never run off its end.
    host.world().RecordHost("script returned");
    for (;;) {
        SwitchToFiber(host.hostFiber);
    }
}

void DeleteScriptFiber(Host& host) {
    if (host.scriptFiber != nullptr && !host.onScriptFiber) {
        DeleteFiber(host.scriptFiber);
        host.scriptFiber = nullptr;
    }
}

void RunOneFrame(Host& host) {
    host.world().BeginFrame();
    if (host.script != nullptr) {
        if (host.hostFiber == nullptr) {
            // The loader's thread becomes a fibre once, so that scriptWait can switch back to it.
            host.hostFiber = ConvertThreadToFiber(nullptr);
            if (host.hostFiber == nullptr) {
                Fail("cannot turn the loader's thread into a fibre");
            }
        }
        if (host.scriptFiber == nullptr) {
            host.scriptFiber = CreateFiber(0, ScriptFiberMain, nullptr);
            if (host.scriptFiber == nullptr) {
                Fail("cannot create the script fibre");
            }
        }
        host.onScriptFiber = true;
        SwitchToFiber(host.scriptFiber);
        host.onScriptFiber = false;
    }
    host.capture.Collect();
    host.world().EndFrame();
}

void DriverRunFrames(int32_t count) {
    for (int32_t index = 0; index < count; ++index) {
        RunOneFrame(Game());
    }
}

void DriverSendKeyMessage(uint32_t key, int32_t withAlt, int32_t wasDownBefore, int32_t isUpNow) {
    const StandinKeyboardHandler handler = Game().keyboardHandler;
    if (handler != nullptr) {
        handler(key, 1, 0, FALSE, withAlt, wasDownBefore, isUpNow);
    }
}

void DriverNote(const char* text) {
    Host& host = Game();
    host.capture.Collect();
    host.world().RecordHost(text != nullptr ? text : "");
}

const char* DriverLogText() {
    Host& host = Game();
    host.capture.Collect();
    host.logText.clear();
    for (const sim::LogEntry& entry : host.world().Log()) {
        const char kind = entry.kind == sim::LogEntry::Kind::Call    ? 'C'
                          : entry.kind == sim::LogEntry::Kind::Trace ? 'T'
                                                                     : 'H';
        host.logText += std::to_string(entry.frame);
        host.logText += '\t';
        host.logText += kind;
        host.logText += '\t';
        host.logText += entry.text;
        host.logText += '\n';
    }
    return host.logText.c_str();
}

void DriverClearLog() {
    Host& host = Game();
    host.capture.Collect();
    host.world().ClearLog();
}

void* DriverRegisteredModule() {
    return Game().scriptModule;
}
int32_t DriverHasScript() {
    return Game().script != nullptr ? 1 : 0;
}
int32_t DriverHasKeyboardHandler() {
    return Game().keyboardHandler != nullptr ? 1 : 0;
}

void DriverAddPed(int32_t handle, const char* name, const char* model) {
    sim::Ped ped;
    ped.handle = handle;
    ped.name = name != nullptr ? name : "";
    ped.model = model != nullptr ? model : "";
    Game().world().state.peds[handle] = ped;
}

void DriverSetNearbyPeds(const int32_t* handles, int32_t count, int32_t gameLayout) {
    sim::WorldState& state = Game().world().state;
    state.nearby.assign(handles, handles + (count > 0 ? count : 0));
    state.nearbyLayout = gameLayout != 0 ? sim::NearbyLayout::Game64 : sim::NearbyLayout::Slots32;
}

void DriverSetLockOnTarget(int32_t entity, int32_t writesSlot) {
    Game().world().state.lockOn = sim::Target{entity, writesSlot != 0};
}

void DriverPressControl(const char* name) {
    Game().world().state.controlsPressed.insert(name != nullptr ? name : "");
}

void DriverSetAmbientSpeechPlaying(int32_t playing) {
    Game().world().state.ambientSpeechPlaying = playing != 0;
}

void DriverCaptureTrace(int32_t on) {
    Host& host = Game();
    if (on == 0) {
        host.capture.Stop();
    } else if (!host.capture.Start()) {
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
    count->QuadPart = Game().world().ReadClock();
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
    *value = Game().world().ReadEntropy();
    return 0;
}

DWORD WINAPI WorldGetTickCount() {
    return Game().world().ReadTickCount();
}

// The process keeps its console: the release is only noted, in its place among the host's
// requests, as the Linux simulator notes it.
BOOL WINAPI NoteFreeConsole() {
    Game().world().RecordHost("FreeConsole");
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

// The host as sim::PlayScenario drives a game.
struct ScenarioGame {
    sim::World& world;
    void RunFrame() { RunOneFrame(Game()); }
    void SendKeyMessage(uint32_t key, int32_t withAlt, int32_t wasDownBefore, int32_t isUpNow) {
        DriverSendKeyMessage(key, withAlt, wasDownBefore, isUpNow);
    }
};

// One log entry as `brimmaloch-sim run --calls` prints it.
void AppendMarked(std::string& text, const sim::LogEntry& entry) {
    const char* kind = entry.kind == sim::LogEntry::Kind::Call    ? "call "
                       : entry.kind == sim::LogEntry::Kind::Trace ? "trace"
                                                                  : "host ";
    text += "[frame " + std::to_string(entry.frame) + "] " + kind + " " + entry.text + "\n";
}

// What the host was asked before the first frame: only the plugin's registrations at attach.
// Returns false if anything else has happened in the world.
bool RequestsBeforeTheFirstFrame(const sim::World& world, std::vector<std::string>& requests) {
    if (world.frame != 0) {
        return false;
    }
    for (const sim::LogEntry& entry : world.Log()) {
        if (entry.kind != sim::LogEntry::Kind::Host) {
            return false;
        }
        requests.push_back(entry.text);
    }
    return true;
}

// In the game nothing can set the host up before the plugin's DllMain runs: the host comes into
// the process as the .asi's import. So the scenario is loaded as a real host begins its work,
// after the registrations and before the first frame. The world is then made afresh for the
// scenario; the registrations live in the host, not in the world, and what the host was asked so
// far carries over into the new world's log.
int32_t DriverLoadScenario(const char* path, uint64_t seed, int32_t hasSeed) {
    Host& host = Game();
    host.errorText.clear();
    host.capture.Collect();
    std::vector<std::string> requests;
    if (!RequestsBeforeTheFirstFrame(host.world(), requests)) {
        host.errorText = "a scenario must be loaded before the first frame";
        return 2;
    }
    try {
        host.scenario = sim::LoadScenarioFile(path != nullptr ? path : "");
    } catch (const std::exception& error) {
        host.errorText = error.what();
        return 2;
    }
    if (hasSeed != 0) {
        host.scenarioSeed = seed;
    } else if (host.scenario->seed) {
        host.scenarioSeed = *host.scenario->seed;
    } else {
        host.scenarioSeed = sim::FreshScenarioSeed();
    }
    host.worldStore = std::make_unique<sim::World>(host.scenarioSeed);
    for (const std::string& request : requests) {
        host.world().RecordHost(request);
    }
    return 0;
}

int32_t DriverPlayScenario(void (*writeText)(const char* text, void* context), void* context) {
    Host& host = Game();
    host.errorText.clear();
    if (!host.scenario) {
        host.errorText = "no scenario loaded";
        return 2;
    }
    const sim::Scenario& scenario = *host.scenario;
    ScenarioGame game{host.world()};
    sim::RunRecord record;
    std::string text;
    try {
        sim::PlayScenario(scenario, game, [&](int number) {
            record.Take(game.world, number);
            text.clear();
            for (const sim::LogEntry& entry : game.world.Log()) {
                AppendMarked(text, entry);
            }
            writeText(text.c_str(), context);
            // Only the output of a long run is kept.
            game.world.ClearLog();
        });
    } catch (const std::exception& error) {
        host.errorText = error.what();
        return 2;
    }
    const std::optional<sim::ExpectationFailure> failure = sim::CheckExpectations(scenario, record);
    if (failure) {
        host.errorText = failure->message;
        return 1;
    }
    return 0;
}

uint64_t DriverScenarioSeed() {
    return Game().scenarioSeed;
}

const char* DriverErrorText() {
    return Game().errorText.c_str();
}

constexpr StandinDriver kDriver = {
    DriverRunFrames,
    DriverSendKeyMessage,
    DriverNote,
    DriverLogText,
    DriverClearLog,
    DriverRegisteredModule,
    DriverHasScript,
    DriverHasKeyboardHandler,
    DriverAddPed,
    DriverSetNearbyPeds,
    DriverSetLockOnTarget,
    DriverPressControl,
    DriverSetAmbientSpeechPlaying,
    DriverCaptureTrace,
    DriverAnswerSystemCalls,
    DriverLoadScenario,
    DriverPlayScenario,
    DriverScenarioSeed,
    DriverErrorText,
};

}  // namespace

void StandinScriptRegister(HMODULE module, StandinScriptFunction script) {
    Host& host = Game();
    host.world().RecordHost("scriptRegister");
    host.scriptModule = module;
    host.script = script;
}

void StandinScriptUnregister(HMODULE module) {
    Host& host = Game();
    host.world().RecordHost("scriptUnregister");
    if (module == host.scriptModule) {
        host.script = nullptr;
        host.scriptModule = nullptr;
        // The script's stack goes with it; its frame never resumes.
        DeleteScriptFiber(host);
    }
}

void StandinScriptWait(DWORD milliseconds) {
    Host& host = Game();
    if (!host.onScriptFiber) {
        Fail("scriptWait outside the script fibre");
    }
    host.capture.Collect();
    if (host.world().recordCalls) {
        host.world().RecordHost("scriptWait(" + std::to_string(milliseconds) + ")");
    }
    SwitchToFiber(host.hostFiber);
}

void StandinKeyboardHandlerRegister(StandinKeyboardHandler handler) {
    Host& host = Game();
    host.world().RecordHost("keyboardHandlerRegister");
    host.keyboardHandler = handler;
}

void StandinKeyboardHandlerUnregister(StandinKeyboardHandler handler) {
    Host& host = Game();
    host.world().RecordHost("keyboardHandlerUnregister");
    if (handler == host.keyboardHandler) {
        host.keyboardHandler = nullptr;
    }
}

void StandinNativeInit(UINT64 hash) {
    Host& host = Game();
    // Trace lines written before this call belong before it in the log.
    host.capture.Collect();
    host.world().NativeInit(hash);
}

void StandinNativePush64(UINT64 value) {
    Game().world().NativePush(value);
}

PUINT64 StandinNativeCall() {
    return Game().world().NativeCallNow();
}

const StandinDriver* StandinDriverTable() {
    return &kDriver;
}
