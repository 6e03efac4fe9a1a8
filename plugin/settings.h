// Brimmaloch.ini: the player's settings, read when the script starts and on the reload key.
//
// Every key is optional. A missing file, an empty one or a missing key leaves the plugin exactly
// as it is without settings; a bad value keeps the value in force and is reported, never fatal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/key_names.h"

struct Settings {
    // [General]
    bool enabled = true;              // Sadie speaks; false: the frames ask the game nothing
    HotKey toggleKey;                 // switches Sadie on and off in the game
    HotKey reloadKey;                 // reads the file again
    std::string offVoice = "arthur";  // the player's own voice, handed back when toggled off
    // [Voice]: each kind of line Sadie says, and the control of the game's own speech.
    bool riding = true;
    bool greetings = true;
    bool reactions = true;
    bool lockOnPrompts = true;
    bool quietGameVoice = true;
    // [Log]
    bool logFile = true;
    bool logTrace = false;
    // [Record]: recordings of the session into Brimmaloch-recordings/ beside the .asi.
    bool recordEnabled = false;   // record from the script's start until unload
    HotKey recordKey;             // starts and stops a recording in the game
    int recordMaxMegabytes = 64;  // a recording stops at this size, 1 to 1024
};

// One setting as the file writes it.
struct SettingEntry {
    const char* section;
    const char* key;
    std::string value;
};
// Every setting, in the file's order, as its value reads in the file.
std::vector<SettingEntry> SettingEntries(const Settings& settings);

// What was wrong with one entry of the file. `line` is 0 where no line can be named.
struct SettingsProblem {
    int line = 0;
    std::string key;  // "[Voice] Riding", or "" for the whole file
    std::string value;
    std::string problem;
};

struct SettingsRead {
    Settings settings;
    std::vector<SettingsProblem> problems;
};

// The largest file read; a bigger one is no settings file.
constexpr size_t kMaxSettingsFileBytes = size_t{64} * 1024;

// Reads the text of a settings file. Every key that is missing or bad keeps its value in `base`
// (the defaults at the first start, else the settings in force); text that is no INI at all
// (binary data) keeps `base` whole.
SettingsRead ParseSettings(std::string_view text, const Settings& base);

// The settings as log lines, one per section: "[General] Enabled=true ToggleKey=F9 ...".
std::vector<std::string> DescribeSettings(const Settings& settings);

// One problem as a log line: where, what, and that the value in force stays.
std::string DescribeProblem(const SettingsProblem& problem);
