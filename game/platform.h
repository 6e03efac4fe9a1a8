// What the plugin takes from the process it lives in, besides the script host: the monotonic
// clock, the nondeterministic random source, the Windows tick count, the console, and its own
// two files (the settings it reads and the log it writes).
//
// In the game these are the operating system's (platform_windows.cpp); the simulator answers them
// from its world, so that a run is reproducible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/host.h"
#include "game/recording_file.h"
#include "game/recording_hooks.h"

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

// The plugin's own files: Brimmaloch.ini beside its module (Brimmaloch.asi) in the game's folder,
// found from the module's path, never from the working directory, which the game sets as it likes.
// Brimmaloch.log and Brimmaloch-recordings go there too, or, where that folder cannot be written
// (a read-only mount, a player without the right to write there), into %LOCALAPPDATA%\Brimmaloch.

// Keeps the module's path for PluginModulePath and the files beside it, and marks the process as
// one the library has been loaded in: variables of the process's environment, which outlive the
// library (the host unloads every .asi on CTRL+R and loads it again, in the same process), each
// with the process id, so that a child process, which inherits them, takes them as none. Returns
// which load of the library this is in the process: 1 for the first, 2 after the host's first
// reload, and so on; 0 when another copy of the library, from another file, is loaded in the
// process now (a player with the .asi both in the game's folder and in a mod manager's), which
// OtherPluginModulePath names: this copy leaves every mark as that one keeps it. Runs at attach,
// under the loader lock: only kernel32 calls.
uint32_t FindPluginModule(ModuleHandle module);
// The other copy's module path in UTF-8 when FindPluginModule returned 0; else "".
const char* OtherPluginModulePath();
// For the first copy: the module path in UTF-8 of a second copy loaded in the process now (the last
// one, if there were more), else "". On the script fibre.
const char* SecondPluginModulePath();
// At detach: the process no longer holds this copy of the library, so that the host's next load
// of it is a reload and not a second copy (and a second copy is no longer named). Only kernel32
// calls.
void ReleasePluginModule();
// Whether the loader is calling the library's entry point, which holds the loader lock: meanwhile
// a failure is told by the system's error number alone, as the words for it may load modules.
void NoteLoaderLock(bool held);
// [Log] File as the last reading of the settings in this process had it, kept in a process mark,
// so that the detach of a later load whose script never ran (the game quit at its menu) knows
// whether to leave its held lines in a log.
void MarkLogFileSetting(bool file);
bool LogFileSwitchedOff();

struct PluginLogOpening {
    bool open = false;
    // The log this process began at an earlier load, or earlier in this one, goes on where it
    // ended; otherwise the file was made anew (emptied).
    bool goesOn = false;
    // In %LOCALAPPDATA%\Brimmaloch, not beside the module: the game's folder cannot be written,
    // or the log could not be made there (movedBecause says why).
    bool inLocalAppData = false;
    // What the file held before: the lines of the earlier loads it goes on from.
    uint64_t bytesBefore = 0;
    // In %LOCALAPPDATA%\Brimmaloch although the game's folder can be written: why the log could
    // not be made or written there, in a few words with the system's error number ("a folder
    // named Brimmaloch.log is in the way, error 5"). "" otherwise.
    char movedBecause[128] = {};
};
// Opens Brimmaloch.log for the lines that follow: the log this process began goes on, appended;
// otherwise a new one is made where the plugin's files go, or in %LOCALAPPDATA%\Brimmaloch when
// it cannot be made in the game's folder (a folder of that name, a file another process holds).
// Not open when no log can be had; the plugin goes on without it. Only kernel32 calls: a refusal
// at attach opens it under the loader lock.
PluginLogOpening OpenPluginLog();
// Writes one line of the log and its line end (two bytes) at once, unbuffered. Does nothing while
// no log is open. False unless all of it was written.
bool WritePluginLogLine(const char* text, size_t length);
// After the first line written to a log just made failed (a full disk, where making the empty
// file succeeds): that file is removed, and a log made in the game's folder is made anew in
// %LOCALAPPDATA%\Brimmaloch, with movedBecause saying why. A log in %LOCALAPPDATA%\Brimmaloch
// is not made again: none is open.
PluginLogOpening MovePluginLog();
// Closes the log: at unload, or when a reload of the settings switches it off.
void ClosePluginLog();
// The module's full path in UTF-8, known from FindPluginModule on; "" before.
const char* PluginModulePath();
// The folder of the log last opened, in UTF-8; "" before.
const char* PluginLogFolder();

enum class SettingsFileRead { Read, Missing, TooLarge, Unreadable };
// Reads Brimmaloch.ini, beside the module, into `text`; a file larger than `maxBytes` is not read.
SettingsFileRead ReadPluginSettingsFile(std::string& text, size_t maxBytes);
// With no Brimmaloch.ini: the name of a file beside the module that is likely the player's
// settings saved under an extension Windows hides ("Brimmaloch.ini.txt", "Brimmaloch.ini.ini"),
// or nullptr for none.
const char* FindMisnamedSettingsFile();
// The same, as the plugin reads it: while a recording runs the recorder keeps what was read, so
// that a reload in the middle of a recording replays with the file the game's folder held.
inline SettingsFileRead ReadSettingsFileSeen(std::string& text, size_t maxBytes) {
    const SettingsFileRead read = ReadPluginSettingsFile(text, maxBytes);
    if (recorderActive) {
        RecordSettingsFile(static_cast<uint8_t>(read), text.data(), text.size());
    }
    return read;
}

// Recording files (game/record/recorder.h): a new Brimmaloch-recordings/<date>_<time>.bmrec where
// the plugin's files go (beside the .asi if that folder can be written), never one that exists
// already, written about once a second of play. Each fills `status`: the file's path once made
// (before, the folder it was to go in), and on a failure the system's reason. False when the file
// cannot be made, or a write fails (a full disk).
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
