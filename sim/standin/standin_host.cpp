// A stand-in for ScriptHookRDR2.dll: the same eight functions under the same export names, so
// that the real Brimmaloch.asi binds to it as it would in the game. It runs the registered script
// on a Windows fibre, one frame per resume, and answers the natives from the simulated world that
// the Linux tests use; the loader drives it through the table in standin_driver.h.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "sim/standin/standin_driver.h"
#include "sim/standin/trace_capture.h"
#include "sim/world.h"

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

// Holds the one simulated world and whatever the plugin has registered. A single script and a
// single keyboard handler fit; registering again replaces the pointer kept before.
struct Host {
    sim::World world;
    // The callback looks the host up only when a line arrives. Calling Game() while this member is
    // still being built would re-enter the initialisation of the static that contains it.
    standin::TraceCapture capture{
        [](const std::string& line) { Game().world.RecordTraceLine(line); }};
    HMODULE scriptModule = nullptr;
    StandinScriptFunction script = nullptr;
    StandinKeyboardHandler keyboardHandler = nullptr;
    LPVOID hostFiber = nullptr;
    LPVOID scriptFiber = nullptr;
    // Whether the script fibre is the one running now.
    bool onScriptFiber = false;
    // Backs the pointer that DriverLogText returns, so that text lasts only until its next call.
    std::string logText;

    static Host& Game() {
        static Host host;
        return host;
    }
};

Host& Game() {
    return Host::Game();
}

// Flushes before aborting, because abort need not write out buffered output.
[[noreturn]] void Fail(const char* message) {
    std::fprintf(stderr, "ScriptHookRDR2 stand-in: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

// Entered on the fibre's first resume only. The script normally stays inside script(), and later
// frames continue after its last scriptWait.
VOID CALLBACK ScriptFiberMain(LPVOID /*parameter*/) {
    Host& host = Game();
    if (host.script != nullptr) {
        host.script();
    }
    // A script that returns has ended; the fibre must never run off its end.
    host.world.RecordHost("script returned");
    // Returning from a fibre function would end the whole thread. Here each later frame of an
    // ended script wakes in the loop and switches straight back, so the script isn't started
    // again.
    for (;;) {
        SwitchToFiber(host.hostFiber);
    }
}

// Deleting the running fibre would end its thread, so a call made from the script itself leaves
// the fibre in place. DeleteFiber frees the stack without unwinding it: destructors of the
// script's locals don't run.
void DeleteScriptFiber(Host& host) {
    if (host.scriptFiber != nullptr && !host.onScriptFiber) {
        DeleteFiber(host.scriptFiber);
        host.scriptFiber = nullptr;
    }
}

// Advances the world by one frame even with no script registered. With one, control goes to the
// script fibre and comes back when it waits or has returned.
void RunOneFrame(Host& host) {
    host.world.BeginFrame();
    if (host.script != nullptr) {
        if (host.hostFiber == nullptr) {
            // The loader's thread becomes a fibre once, so that scriptWait can switch back to it.
            host.hostFiber = ConvertThreadToFiber(nullptr);
            if (host.hostFiber == nullptr) {
                Fail("cannot turn the loader's thread into a fibre");
            }
        }
        // Created at the first frame after registration, so registering runs no script code by
        // itself.
        if (host.scriptFiber == nullptr) {
            host.scriptFiber = CreateFiber(0, ScriptFiberMain, nullptr);
            if (host.scriptFiber == nullptr) {
                Fail("cannot create the script fibre");
            }
        }
        host.onScriptFiber = true;
        // Returns here only once the script fibre switches back, which is why the flag around it
        // covers exactly the script's share of the frame.
        SwitchToFiber(host.scriptFiber);
        host.onScriptFiber = false;
    }
    // Takes in the output still pending before the frame closes, so that it is logged within this
    // frame.
    host.capture.Collect();
    host.world.EndFrame();
}

void DriverRunFrames(int32_t count) {
    for (int32_t index = 0; index < count; ++index) {
        RunOneFrame(Game());
    }
}

// Calls the handler directly on the caller's thread, outside the script fibre. The repeat count is
// always 1, the scan code 0 and the extended flag FALSE.
void DriverSendKeyMessage(uint32_t key, int32_t withAlt, int32_t wasDownBefore, int32_t isUpNow) {
    const StandinKeyboardHandler handler = Game().keyboardHandler;
    if (handler != nullptr) {
        handler(key, 1, 0, FALSE, withAlt, wasDownBefore, isUpNow);
    }
}

void DriverNote(const char* text) {
    Host& host = Game();
    host.capture.Collect();
    host.world.RecordHost(text != nullptr ? text : "");
}

// Writes one line per entry as frame, tab, kind, tab, text: a trace in frame 66 becomes "66", "T",
// "antagonize ". The loader splits on the first tab and expects a one-letter kind after it.
const char* DriverLogText() {
    Host& host = Game();
    host.capture.Collect();
    host.logText.clear();
    for (const sim::LogEntry& entry : host.world.Log()) {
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
    // Pending output is collected first so that it is cleared too, instead of turning up in the
    // new log.
    host.capture.Collect();
    host.world.ClearLog();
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

// A handle that is already known has its ped replaced. Null names become empty strings.
void DriverAddPed(int32_t handle, const char* name, const char* model) {
    sim::Ped ped;
    ped.handle = handle;
    ped.name = name != nullptr ? name : "";
    ped.model = model != nullptr ? model : "";
    Game().world.state.peds[handle] = ped;
}

void DriverSetNearbyPeds(const int32_t* handles, int32_t count, int32_t gameLayout) {
    sim::WorldState& state = Game().world.state;
    // Copies the handles, so the caller's array may go away afterwards; a count of zero or less
    // leaves nobody nearby.
    state.nearby.assign(handles, handles + (count > 0 ? count : 0));
    state.nearbyLayout = gameLayout != 0 ? sim::NearbyLayout::Game64 : sim::NearbyLayout::Slots32;
}

void DriverSetLockOnTarget(int32_t entity, int32_t writesSlot) {
    Game().world.state.lockOn = sim::Target{entity, writesSlot != 0};
}

void DriverPressControl(const char* name) {
    Game().world.state.controlsPressed.insert(name != nullptr ? name : "");
}

void DriverSetAmbientSpeechPlaying(int32_t playing) {
    Game().world.state.ambientSpeechPlaying = playing != 0;
}

void DriverCaptureTrace(int32_t on) {
    Host& host = Game();
    if (on == 0) {
        host.capture.Stop();
    } else if (!host.capture.Start()) {
        Fail("cannot capture the standard output");
    }
}

// Filled by position, so the order must follow the fields of StandinDriver. Neighbours with the
// same signature, such as DriverHasScript and DriverHasKeyboardHandler, could be swapped without a
// compile error.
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
};

}  // namespace

void StandinScriptRegister(HMODULE module, StandinScriptFunction script) {
    Host& host = Game();
    host.world.RecordHost("scriptRegister");
    host.scriptModule = module;
    host.script = script;
}

void StandinScriptUnregister(HMODULE module) {
    Host& host = Game();
    host.world.RecordHost("scriptUnregister");
    // A module other than the registered one changes nothing here, though its request is still
    // logged.
    if (module == host.scriptModule) {
        host.script = nullptr;
        host.scriptModule = nullptr;
        // The script's stack goes with it; its frame never resumes.
        DeleteScriptFiber(host);
    }
}

// Ends the script's frame, whatever the time asked for: the milliseconds are only logged, and the
// script resumes at the next frame.
void StandinScriptWait(DWORD milliseconds) {
    Host& host = Game();
    if (!host.onScriptFiber) {
        Fail("scriptWait outside the script fibre");
    }
    // Collected before the wait is logged, so that lines the script has just written stand ahead
    // of it.
    host.capture.Collect();
    if (host.world.recordCalls) {
        host.world.RecordHost("scriptWait(" + std::to_string(milliseconds) + ")");
    }
    SwitchToFiber(host.hostFiber);
}

void StandinKeyboardHandlerRegister(StandinKeyboardHandler handler) {
    Host& host = Game();
    host.world.RecordHost("keyboardHandlerRegister");
    host.keyboardHandler = handler;
}

void StandinKeyboardHandlerUnregister(StandinKeyboardHandler handler) {
    Host& host = Game();
    host.world.RecordHost("keyboardHandlerUnregister");
    if (handler == host.keyboardHandler) {
        host.keyboardHandler = nullptr;
    }
}

// Starts a native call: the hash first, then one push per 64-bit value, then StandinNativeCall.
// The world keeps the state between these steps.
void StandinNativeInit(UINT64 hash) {
    Host& host = Game();
    // Trace lines written before this call belong before it in the log.
    host.capture.Collect();
    host.world.NativeInit(hash);
}

void StandinNativePush64(UINT64 value) {
    Game().world.NativePush(value);
}

PUINT64 StandinNativeCall() {
    return Game().world.NativeCallNow();
}

const StandinDriver* StandinDriverTable() {
    return &kDriver;
}
