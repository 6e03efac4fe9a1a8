// Brimmaloch.ini: the player's settings, read when the script starts (at every story load) and on
// the reload key.
//
// Each setting is one row of the table in settings.cpp (its section, key, kind, member and its
// comment in the file), a [Voice] switch one row of behaviour/voice_switch_rows.h; the reader, the
// log's lines, the recording's entries and the shipped file with every default
// (DefaultSettingsFile) follow from the rows.
//
// Every read starts from the defaults: a key the file does not hold has its default, and no file
// at all gives every default. A bad value keeps the value in force and is reported, never fatal;
// a file that is no settings text at all (binary data, UTF-16) keeps the settings in force whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "behaviour/voice_switches.h"
#include "plugin/button_names.h"
#include "plugin/key_names.h"

struct Settings {
    // [General]
    bool enabled = true;              // Sadie speaks; false: the frames ask the game nothing
    HotKey toggleKey;                 // switches Sadie on and off in the game
    HotKey reloadKey;                 // reads the file again
    ButtonCombination toggleButtons;  // the toggle key's action on the pad: held + pressed
    ButtonCombination reloadButtons;  // the reload key's action on the pad
    std::string offVoice = "arthur";  // the player's own voice, handed back when toggled off
    // [Voice]: each kind of line Sadie says, and the control of the game's own speech.
    VoiceSwitches voice;
    // [Log]
    bool logFile = true;
    bool logTrace = false;
    // [Record]: recordings of the session into Brimmaloch-recordings/ beside the .asi.
    bool recordEnabled = false;       // record from the script's start until unload
    HotKey recordKey;                 // starts and stops a recording in the game
    ButtonCombination recordButtons;  // the record key's action on the pad
    int recordMaxMegabytes = 64;      // a recording stops at this size, 1 to 1024
};

// One setting as the file writes it.
struct SettingEntry {
    const char* section;
    const char* key;
    std::string value;
};
// Every setting, in the file's order, as its value reads in the file; a button combination only
// when set.
std::vector<SettingEntry> SettingEntries(const Settings& settings);
// Every setting at its default, in the file's order, button combinations too ("": none).
std::vector<SettingEntry> DefaultSettingEntries();

// Brimmaloch.ini with every key at its default and the comment on each, as the zip brings it
// (Brimmaloch.default.ini): docs/Brimmaloch.ini is this text.
std::string DefaultSettingsFile();

// What was wrong with one entry of the file. `line` is 0 where no line can be named.
struct SettingsProblem {
    int line = 0;
    std::string key;    // "[Voice] Riding", or "" for a line or the whole file
    std::string value;  // the file's text, quoted for the log (ShownText)
    std::string problem;
};

struct SettingsRead {
    Settings settings;
    // The problems, the first kNamedSettingsProblems of them: the lines in the file's order, then
    // the keys and the button combinations given to two actions, the combinations that use a
    // control the plugin answers itself, and the note on Sadie left off; and the count of the rest
    // (a file of thousands of bad lines would bury the log).
    std::vector<SettingsProblem> problems;
    size_t problemsNotNamed = 0;
    // The text is no settings text (binary data, UTF-16): none of it was used.
    bool noneUsed = false;
};

constexpr size_t kNamedSettingsProblems = 100;

// The largest file read; a bigger one is no settings file.
constexpr size_t kMaxSettingsFileBytes = size_t{64} * 1024;

// Reads the text of a settings file, from the defaults, in one pass over its lines. A key given a
// value it cannot take, or given more than once, keeps its value in `inForce` (the defaults at
// the first start); text that is no settings text keeps `inForce` whole.
SettingsRead ParseSettings(std::string_view text, const Settings& inForce);

// The settings as log lines, one per section: "[General] Enabled=true ToggleKey=F9 ...". A button
// combination is named only when set.
std::vector<std::string> DescribeSettings(const Settings& settings);

// One problem as a log line: where, what, and what is used instead.
std::string DescribeProblem(const SettingsProblem& problem);

// The line after the named problems with the count of those not named; "" when all were named.
std::string DescribeProblemsNotNamed(const SettingsRead& read);
