// The library's entry: what the Windows loader's calls do, the registered script and the
// keyboard handler with its key table.
#pragma once

#include <array>
#include <cstdint>

#include "game/host.h"

// The last keyboard message for one key code.
struct KeySlot {
    uint32_t time;  // tick count when it arrived
    int32_t withAlt;
    int32_t wasDownBefore;
    int32_t isUpNow;
};

// Indexed by key code 0 to 254. Written by the keyboard handler, read by nothing yet (the toggle
// and reload keys are recognised in the handler itself, plugin/hot_keys.h).
extern std::array<KeySlot, 255> keySlots;

// The loader's reason codes.
constexpr uint32_t kProcessDetach = 0;
constexpr uint32_t kProcessAttach = 1;
constexpr uint32_t kThreadAttach = 2;
constexpr uint32_t kThreadDetach = 3;

// The entry point's work for one loader call. Always returns TRUE (1): refusing to load would
// only make the loader report an error to the player. Attach holds its lines for Brimmaloch.log
// (the script's first reading of the settings says whether there is one) and registers only with
// a host that has all eight functions, and only as the first copy of the library in the process;
// detach withdraws only what attach registered and leaves the held lines in the log.
int32_t HandleLoaderCall(ModuleHandle module, uint32_t reason);

// The script the host runs on its fibre: reads the settings, then the main loop; never returns.
void ScriptEntry();

// The host's keyboard handler.
void RecordKeyMessage(uint32_t key, uint16_t repeats, uint8_t scanCode, int32_t isExtended,
                      int32_t isWithAlt, int32_t wasDownBefore, int32_t isUpNow);

// As at the library's load: nothing registered with the host.
void ForgetHostRegistrations();
