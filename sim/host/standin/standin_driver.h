// The stand-in script host's own controls, for the loader that plays the game: run frames, send
// keyboard messages, set up the world and read back its log. The stand-in exports one function,
// StandinDriverTable, that hands out this table; the loader finds it with GetModuleHandle once
// the .asi has brought the stand-in into the process.
//
// Only C types cross the boundary: the stand-in and the loader each carry their own C++ runtime.
#pragma once

#include <cstdint>

extern "C" {

struct StandinDriver {
    // Game frames: each resumes the registered script once on its fibre, if there is one.
    void (*runFrames)(int32_t count);
    // A keyboard message, handed to the registered handler as the host does (any thread).
    void (*sendKeyMessage)(uint32_t key, int32_t withAlt, int32_t wasDownBefore, int32_t isUpNow);
    // A line of the loader's own in the log, e.g. "FreeLibrary", to show what came after what.
    void (*note)(const char* text);
    // The whole log, one entry a line as sim/world/log_line.h writes it ("[frame 1] call  ...").
    // Valid until the next call into the table.
    const char* (*logText)();
    // The registrations the host holds now.
    void* (*registeredModule)();
    int32_t (*hasScript)();
    int32_t (*hasKeyboardHandler)();
    // Collect what the process writes to its standard output into the log as trace lines, from
    // now until it is switched off (the plugin writes its trace there).
    void (*captureTrace)(int32_t on);
    // Points the loaded module's imports of QueryPerformanceCounter, QueryPerformanceFrequency,
    // GetTickCount (KERNEL32) and rand_s (msvcrt) at the world's clock, tick count and random
    // device, and its FreeConsole at a note in the log. Returns "" when all five were found and
    // redirected, else what went wrong.
    const char* (*answerSystemCalls)(void* module);
    // A scenario file (sim/scenario/scenario.h), loaded after the plugin's attach and before the
    // script's first frame (also after the .asi was unloaded and loaded again), for a run
    // (sim/run/scenario_run.h) with `seed`, or when hasSeed is 0 the run's own choice: the world is
    // made afresh with the run's seed, and the registrations carry over. 0, or 2 if the file cannot
    // be used or frames have run (errorText says why).
    int32_t (*loadScenario)(const char* path, uint64_t seed, int32_t hasSeed);
    // Plays the loaded scenario on the loaded plugin. After each frame, writeText gets that
    // frame's log (with frame 0's before frame 1's), one entry a line as `brimmaloch-sim run
    // --calls` prints it. Then checks the run: 0 if it passed, 1 if not (errorText holds the
    // headline with the seed, a line break and the first difference), 2 if the scenario cannot
    // be played (errorText says why).
    int32_t (*playScenario)(void (*writeText)(const char* text, void* context), void* context);
    const char* (*errorText)();
    // From now on, when on is not 0, the high half of each 32-bit result is left dirty, as the
    // game leaves the slot: the plugin must read the low half alone.
    void (*leaveHighHalves)(int32_t on);
    // Plays `frames` frames of a hostile game (sim/answers/hostile_world.h) seeded with `seed`,
    // whose handles, names and frames are the game's, on the loaded plugin, before the script's
    // first frame as loadScenario is. The world's log stays off: the plugin's own recording, if
    // its Brimmaloch.ini asks for one, holds the calls. 0, or 2 if frames have run (errorText).
    int32_t (*playHostile)(uint64_t seed, int32_t frames);
};

using StandinDriverTableFunction = const StandinDriver* (*)();

}  // extern "C"
