// What the plugin takes from the process it lives in, besides the script host: the monotonic
// clock, the nondeterministic random source, the Windows tick count, the console, the keyboard's
// modifiers, and its own two files (the settings it reads and the log it writes).
//
// In the game these are the operating system's (platform_windows.cpp); the simulator answers them
// from its world, so that a run is reproducible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/host.h"

#include "game/record/recorder.h"
#include "game/record/recording_file.h"

// The steady clock (on Windows the performance counter) in nanoseconds since its own origin.
int64_t ReadSteadyClockNanos();
// One 32-bit value from the system's random device, read to seed a draw below `drawBound` (from 0
// to drawBound - 1). The game's device has no use for the bound; a simulated one checks the draws
// a scenario forces against it, and shows each draw with its bound and result.
uint32_t ReadRandomDevice(uint32_t drawBound);
// Milliseconds since the system started (GetTickCount).
uint32_t ReadTickCount();
// Detach the process from its console, if it has one (FreeConsole).
void ReleaseConsole();
// Whether the system has the key down, as of the keyboard message being handled (user32's
// GetKeyState; a virtual-key code, 0x11 for either Ctrl). Only from the keyboard handler: the
// state follows the messages the game's window has taken, not the keyboard at this instant.
bool ReadKeyDown(uint32_t virtualKey);

// The plugin's own files, beside its module (Brimmaloch.asi) in the game's folder: found from the
// module's path, never from the working directory, which the game sets as it likes.

// Opens Brimmaloch.log anew (emptied) for the whole load of the library, and keeps the module's
// path for PluginModulePath. Runs at attach, under the loader lock: only kernel32 calls. Returns
// false when the log cannot be opened (a folder of that name, a file another process holds); the
// plugin goes on without it.
bool OpenPluginLog(ModuleHandle module);
// Writes one line of the log and its line end at once, unbuffered. Does nothing while no log is
// open.
void WritePluginLogLine(const char* text, size_t length);
// Closes the log, at unload.
void ClosePluginLog();
// The module's full path in UTF-8, known from OpenPluginLog on; "" before.
const char* PluginModulePath();

enum class SettingsFileRead { Read, Missing, TooLarge, Unreadable };
// Reads Brimmaloch.ini, beside the module, into `text`; a file larger than `maxBytes` is not read.
SettingsFileRead ReadPluginSettingsFile(std::string& text, size_t maxBytes);
// The same, as the plugin reads it: while a recording runs the recorder keeps what was read, so
// that a reload in the middle of a recording replays with the file the game's folder held.
inline SettingsFileRead ReadSettingsFileSeen(std::string& text, size_t maxBytes) {
    const SettingsFileRead read = ReadPluginSettingsFile(text, maxBytes);
    if (recorderActive) {
        RecordSettingsFile(static_cast<uint8_t>(read), text.data(), text.size());
    }
    return read;
}

// Recording files (game/record/recorder.h): a new Brimmaloch-recordings/<date>_<time>.bmrec beside
// the plugin, never one that exists already, written about once a second of play. Each fills
// `status`: the file's path once made (before, the folder it was to go in), and on a failure the
// system's reason. False when the file cannot be made, or a write fails (a full disk).
bool CreateRecordingFile(RecordingFileStatus& status);
bool AppendRecordingFile(const uint8_t* bytes, std::size_t size, RecordingFileStatus& status);
// Closes the file. One whose first write did not complete holds no recording and is removed.
// False when closing failed (what the system still held for the file may be lost).
bool CloseRecordingFile(RecordingFileStatus& status);

// What the plugin's services read: the platform's answers, kept by the recorder while it runs.
inline int64_t SteadyClockNanos() {
    const int64_t nanos = ReadSteadyClockNanos();
    if (recorderActive) {
        RecordClockReading(nanos);
    }
    return nanos;
}
inline uint32_t RandomDeviceValue(uint32_t drawBound) {
    const uint32_t value = ReadRandomDevice(drawBound);
    if (recorderActive) {
        RecordRandomValue(drawBound, value);
    }
    return value;
}
