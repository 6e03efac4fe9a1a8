// The script host's functions in the game: imports from ScriptHookRDR2.dll.
//
// The .asi's import table names the host, so Windows loads ScriptHookRDR2.dll with the plugin and
// binds these calls before DllMain runs; without the host, or with a host that lacks one of them,
// Windows refuses to load the .asi and the game goes on without it, as with every plugin of this
// host. Wine and Proton load it anyway, with a stub for the missing function that ends the game
// when called: FindMissingHostFunctions lets the attach find that out first. The import library comes from host_imports.def, the project's own list of the host's
// exports; nothing of the host's SDK is used.
//
// The host's functions are declared below with the types of its own declarations, so that MSVC
// gives them the host's decorated names (and host_imports.def maps g++'s names to those). The
// three native-call functions have the same types in game/host.h and need no second declaration;
// the other five take Windows types that differ from the plugin's portable ones, and the
// plugin's functions pass their calls on.
#include <windows.h>

#include "game/host.h"

using HostKeyboardHandler = void (*)(DWORD key, WORD repeats, BYTE scanCode, BOOL isExtended,
                                     BOOL isWithAlt, BOOL wasDownBefore, BOOL isUpNow);

void scriptRegister(HMODULE module, void (*script)());
void scriptUnregister(HMODULE module);
void scriptWait(DWORD milliseconds);
void keyboardHandlerRegister(HostKeyboardHandler handler);
void keyboardHandlerUnregister(HostKeyboardHandler handler);

namespace {

// The plugin's handler as the host declares it: DWORD and uint32_t are both 32 bits wide and
// BOOL is int, so the call is the same.
HostKeyboardHandler AsHostHandler(KeyboardHandler handler) {
    return reinterpret_cast<HostKeyboardHandler>(handler);
}

}  // namespace

void scriptRegister(ModuleHandle module, ScriptFunction script) {
    scriptRegister(static_cast<HMODULE>(module), script);
}
void scriptUnregister(ModuleHandle module) {
    scriptUnregister(static_cast<HMODULE>(module));
}
void scriptWait(uint32_t milliseconds) {
    scriptWait(static_cast<DWORD>(milliseconds));
}
void keyboardHandlerRegister(KeyboardHandler handler) {
    keyboardHandlerRegister(AsHostHandler(handler));
}
void keyboardHandlerUnregister(KeyboardHandler handler) {
    keyboardHandlerUnregister(AsHostHandler(handler));
}

namespace {

// The host's exports, as game/host_imports.def names them.
constexpr const char* kHostExports[kHostFunctionCount] = {
    "?scriptRegister@@YAXPEAUHINSTANCE__@@P6AXXZ@Z",
    "?scriptUnregister@@YAXPEAUHINSTANCE__@@@Z",
    "?scriptWait@@YAXK@Z",
    "?keyboardHandlerRegister@@YAXP6AXKGEHHHH@Z@Z",
    "?keyboardHandlerUnregister@@YAXP6AXKGEHHHH@Z@Z",
    "?nativeInit@@YAX_K@Z",
    "?nativePush64@@YAX_K@Z",
    "?nativeCall@@YAPEA_KXZ",
};

}  // namespace

// The host is already loaded, as the .asi's import: look at its exports without loading anything.
int FindMissingHostFunctions(const char* missing[kHostFunctionCount]) {
    const HMODULE host = GetModuleHandleW(L"ScriptHookRDR2.dll");
    int count = 0;
    for (const char* name : kHostExports) {
        if (host == nullptr || GetProcAddress(host, name) == nullptr) {
            missing[count++] = name;
        }
    }
    return count;
}
