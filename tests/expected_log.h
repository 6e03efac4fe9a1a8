// What Brimmaloch.log must hold, written once for the Linux and the Windows tests: the lines of a
// load that finds no Brimmaloch.ini, from the attach to the settings in force at the script's
// start. Stated independently of the plugin's code, as the calls in expected_calls.h are.
#pragma once

#include <string>
#include <vector>

namespace expected {

// `modulePath` is the .asi's path as the log names it.
inline std::vector<std::string> DefaultLoadLog(const std::string& modulePath) {
    return {
        "Brimmaloch " BRIMMALOCH_TEST_VERSION,
        "module: " + modulePath,
        "script started",
        "settings: no Brimmaloch.ini beside the .asi",
        "settings in force: [General] Enabled=true ToggleKey= ReloadKey= OffVoice=arthur",
        "settings in force: [Voice] Riding=true Greetings=true Reactions=true LockOnPrompts=true "
        "QuietGameVoice=true",
        "settings in force: [Log] File=true Trace=false",
        "settings in force: [Record] Enabled=false RecordKey= MaxMegabytes=64",
    };
}

// The line that begins a later load's lines when the host reloads the library in one process.
inline std::string HostReloadLog(int load) {
    return "the script host loaded Brimmaloch again in the same game (load " +
           std::to_string(load) + " in this process, as CTRL+R with ScriptHookRDR2.dev does)";
}

// The last line of a log that reached its bound.
constexpr const char* kFullLog =
    "Brimmaloch.log has reached 64 MB: nothing more is written to it until the game starts again";

}  // namespace expected
