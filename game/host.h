// The script host's eight functions: the plugin's only way into the game.
//
// ScriptHookRDR2 exports these from ScriptHookRDR2.dll. On Windows the .asi imports them from it
// (host_windows.cpp, host_imports.def), so that loading the plugin brings the host in with it, as
// with every plugin of this host; the simulator and the benchmarks provide their own definitions
// at link time. Whoever implements them follows this contract:
//   scriptRegister            remember `script` for `module`; run it later on a script fibre.
//   scriptUnregister          stop running the module's script.
//   scriptWait                yield the script fibre; return on a later frame (the plugin
//                             passes 0).
//   keyboardHandlerRegister   call `handler` for every keyboard message.
//   keyboardHandlerUnregister stop calling it.
//   nativeInit                start a native call by its 64-bit hash.
//   nativePush64              append one 64-bit argument slot.
//   nativeCall                run the native; return the address of its 64-bit result slot.
#pragma once

#include <cstdint>

// The Windows module handle (HMODULE), kept opaque so that the plugin code needs no Windows header.
using ModuleHandle = void*;
using ScriptFunction = void (*)();
// key code, repeat count, scan code, extended key, Alt held, was down before, is a release.
using KeyboardHandler = void (*)(uint32_t key, uint16_t repeats, uint8_t scanCode,
                                 int32_t isExtended, int32_t isWithAlt, int32_t wasDownBefore,
                                 int32_t isUpNow);

void scriptRegister(ModuleHandle module, ScriptFunction script);
void scriptUnregister(ModuleHandle module);
void scriptWait(uint32_t milliseconds);
void keyboardHandlerRegister(KeyboardHandler handler);
void keyboardHandlerUnregister(KeyboardHandler handler);
void nativeInit(uint64_t hash);
void nativePush64(uint64_t value);
uint64_t* nativeCall();

// The host functions that the loaded script host lacks, by the names it exports them under, in
// the order above: up to eight are written to `missing`, and their number is returned (0 for a
// host that has them all). It calls none of them, so it is safe before any host call: Windows
// refuses a .asi whose host lacks one of its imports, but Wine and Proton load it with a stub in
// its place that ends the game when it is called.
constexpr int kHostFunctionCount = 8;
int FindMissingHostFunctions(const char* missing[kHostFunctionCount]);
