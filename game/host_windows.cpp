// The script host's functions, bound at attach to ScriptHookRDR2.dll, which the host has already
// loaded into the game's process before it loads the plugin.
//
// Binding by module handle and export name needs nothing from the host's SDK and lets the plugin
// stay inert when the host is missing or is a version without one of these functions: then no
// function is bound and the plugin registers nothing. Only GetModuleHandle and GetProcAddress are
// used, which are safe under the loader lock.
#include <windows.h>

#include "game/host.h"

namespace {

// The exports by their MSVC x64 decorated names.
using ScriptRegisterFn = void (*)(HMODULE, void (*)());
using ScriptUnregisterFn = void (*)(HMODULE);
using ScriptWaitFn = void (*)(DWORD);
using KeyboardHandlerFn = void (*)(KeyboardHandler);
using NativeInitFn = void (*)(UINT64);
using NativePush64Fn = void (*)(UINT64);
using NativeCallFn = uint64_t* (*)();

struct HostExports {
    ScriptRegisterFn scriptRegister = nullptr;
    ScriptUnregisterFn scriptUnregister = nullptr;
    ScriptWaitFn scriptWait = nullptr;
    KeyboardHandlerFn keyboardHandlerRegister = nullptr;
    KeyboardHandlerFn keyboardHandlerUnregister = nullptr;
    NativeInitFn nativeInit = nullptr;
    NativePush64Fn nativePush64 = nullptr;
    NativeCallFn nativeCall = nullptr;
};

HostExports host;

template <typename Function>
bool Bind(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return function != nullptr;
}

}  // namespace

bool BindScriptHost() {
    const HMODULE module = GetModuleHandleW(L"ScriptHookRDR2.dll");
    if (module == nullptr) {
        return false;
    }
    HostExports found;
    const bool complete =
        Bind(module, "?scriptRegister@@YAXPEAUHINSTANCE__@@P6AXXZ@Z", found.scriptRegister) &&
        Bind(module, "?scriptUnregister@@YAXPEAUHINSTANCE__@@@Z", found.scriptUnregister) &&
        Bind(module, "?scriptWait@@YAXK@Z", found.scriptWait) &&
        Bind(module, "?keyboardHandlerRegister@@YAXP6AXKGEHHHH@Z@Z",
             found.keyboardHandlerRegister) &&
        Bind(module, "?keyboardHandlerUnregister@@YAXP6AXKGEHHHH@Z@Z",
             found.keyboardHandlerUnregister) &&
        Bind(module, "?nativeInit@@YAX_K@Z", found.nativeInit) &&
        Bind(module, "?nativePush64@@YAX_K@Z", found.nativePush64) &&
        Bind(module, "?nativeCall@@YAPEA_KXZ", found.nativeCall);
    if (!complete) {
        return false;
    }
    host = found;
    return true;
}

void scriptRegister(ModuleHandle module, ScriptFunction script) {
    host.scriptRegister(static_cast<HMODULE>(module), script);
}
void scriptUnregister(ModuleHandle module) {
    host.scriptUnregister(static_cast<HMODULE>(module));
}
void scriptWait(uint32_t milliseconds) { host.scriptWait(milliseconds); }
void keyboardHandlerRegister(KeyboardHandler handler) { host.keyboardHandlerRegister(handler); }
void keyboardHandlerUnregister(KeyboardHandler handler) {
    host.keyboardHandlerUnregister(handler);
}
void nativeInit(uint64_t hash) { host.nativeInit(hash); }
void nativePush64(uint64_t value) { host.nativePush64(value); }
uint64_t* nativeCall() { return host.nativeCall(); }
