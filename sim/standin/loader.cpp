// Plays the game's ASI loader on Windows (or Wine): loads the stand-in script host, then
// Brimmaloch.asi with LoadLibrary, runs the plugin's script for some frames on the host's fibre,
// sends it keyboard messages, unloads it with FreeLibrary, and checks what the host saw: the
// registrations, the native calls and the plugin's trace. Exits non-zero on any mismatch.
//
//   brimmaloch-loader host          ASI STANDIN  a complete host: start-up, idle frames, unload
//   brimmaloch-loader no-host       ASI STANDIN  the plugin loaded before any host is in the
//                                                process
//   brimmaloch-loader partial-host  ASI STANDIN  a host that lacks one of its functions
//   brimmaloch-loader game-layout   ASI STANDIN  the game's 8-byte layout for nearby peds and
//                                                target
//
//   brimmaloch-loader steady-clock   the performance counter at 1e9 gives steady_clock's
//                                    nanoseconds exactly
//
//   brimmaloch-loader --scenario FILE [--seed N] [--asi ASI] [--host STANDIN]
//       plays a scenario file on the real plugin with the world's clock and random device, and
//       prints what `brimmaloch-sim run FILE --seed N --calls` prints; exit codes as there (0
//       expectations hold, 1 one failed, 2 unusable). ASI and STANDIN default to the build's:
//       ..\Brimmaloch.asi and complete\ScriptHookRDR2.dll beside the loader.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sim/standin/import_patch.h"
#include "sim/standin/standin_driver.h"

namespace {

struct LogLine {
    int frame = 0;
    char kind = 'C';
    std::string text;
};

int failures = 0;

void Fail(const std::string& what) {
    std::fprintf(stderr, "MISMATCH: %s\n", what.c_str());
    ++failures;
}

void Expect(bool condition, const std::string& what) {
    if (!condition) {
        Fail(what);
    }
}

// Shows the first difference of two line lists.
void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                 const std::string& what) {
    if (actual == expected) {
        return;
    }
    std::string report = what + ": " + std::to_string(actual.size()) + " lines, expected " +
                         std::to_string(expected.size());
    for (size_t index = 0; index < actual.size() || index < expected.size(); ++index) {
        const std::string got = index < actual.size() ? actual[index] : "(none)";
        const std::string want = index < expected.size() ? expected[index] : "(none)";
        if (got != want) {
            report += "\n  first difference at line " + std::to_string(index + 1) +
                      "\n    got:      " + got + "\n    expected: " + want;
            break;
        }
    }
    Fail(report);
}

// Wine maps the Unix root to drive Z:, so a Unix path given on the command line is usable there.
std::string WindowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

class Game {
public:
    explicit Game(const StandinDriver& driver) : driver_(driver) {}

    std::vector<LogLine> Log() const {
        std::vector<LogLine> lines;
        const char* text = driver_.logText();
        while (*text != '\0') {
            const char* end = std::strchr(text, '\n');
            const std::string line(text, end != nullptr ? end : text + std::strlen(text));
            const size_t firstTab = line.find('\t');
            LogLine entry;
            entry.frame = std::stoi(line.substr(0, firstTab));
            entry.kind = line[firstTab + 1];
            entry.text = line.substr(firstTab + 3);
            lines.push_back(entry);
            text = end != nullptr ? end + 1 : text + std::strlen(text);
        }
        return lines;
    }

    std::vector<std::string> Of(char kind, int frame) const {
        std::vector<std::string> result;
        for (const LogLine& line : Log()) {
            if (line.kind == kind && (frame < 0 || line.frame == frame)) {
                result.push_back(line.text);
            }
        }
        return result;
    }
    std::vector<std::string> CallsOfFrame(int frame) const { return Of('C', frame); }
    std::vector<std::string> TraceOfFrame(int frame) const { return Of('T', frame); }
    std::vector<std::string> Calls() const { return Of('C', -1); }
    std::vector<std::string> Trace() const { return Of('T', -1); }
    // Host requests and the loader's notes, in order.
    std::vector<std::string> HostSide() const { return Of('H', -1); }

    // The log, with the native calls only up to a frame, for the report.
    void Print(const char* heading, int lastFrame) const {
        std::printf("== %s (native calls of frames 0 to %d)\n", heading, lastFrame);
        for (const LogLine& line : Log()) {
            const bool frameDetail =
                line.kind == 'C' || (line.kind == 'H' && line.text == "scriptWait(0)");
            if (frameDetail && line.frame > lastFrame) {
                continue;
            }
            std::printf("%d %c %s\n", line.frame, line.kind, line.text.c_str());
        }
        std::fflush(stdout);
    }

    const StandinDriver& driver() const { return driver_; }

private:
    const StandinDriver& driver_;
};

std::vector<std::string> StartupCalls() {
    return {
        "MakeVarString(10, \"LITERAL_STRING\", \"Brimmaloch\") -> 0x5000",
        "MakeVarString(10, \"LITERAL_STRING\", \"by Quillith\") -> 0x5001",
        "ShowTitleCard({1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, \"Brimmaloch\", \"by "
        "Quillith\", 0, 0, 0, 0, 0}, 1, 1)",
        "GetPlayerPed() -> 1",
        "PedCall77FF8D35(1, 12, 0)",
    };
}

// The social pass asks about every one of the 31 slots, in this order of event kinds.
void AppendSocialPass(std::vector<std::string>& calls, const std::vector<int32_t>& slotPeds) {
    for (int32_t ped : slotPeds) {
        for (int kind : {53, 52, 54, 64, 32, 54, 10, 29}) {
            calls.push_back("HasSocialEvent(" + std::to_string(ped) + ", 0, " +
                            std::to_string(kind) + ", 1) -> 0");
        }
    }
}

// A frame with nobody around and nothing targeted: 257 calls.
std::vector<std::string> IdleFrameCalls() {
    std::vector<std::string> calls = {
        "GetPlayerPed() -> 1",  "GetPlayerId() -> 0",
        "GetPlayerPed() -> 1",  "GetNearbyPeds(1, &block, -1, -1)",
        "IsPedOnMount(1) -> 0",
    };
    AppendSocialPass(calls, std::vector<int32_t>(31, 0));
    calls.push_back("IsPedInCombat(1, 0) -> 0");
    calls.push_back("GetLockOnEntity(0, &block) -> 0");
    calls.push_back("GetFreeAimEntity(0, &block) -> 0");
    calls.push_back("SetAmbientVoiceName(1, \"sadie_adler\")");
    return calls;
}

std::vector<std::string> Concat(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The host requests after `marker` (a note of the loader's), in order.
std::vector<std::string> HostSideAfter(const Game& game, const std::string& marker) {
    const std::vector<std::string> all = game.HostSide();
    std::vector<std::string> after;
    bool seen = false;
    for (const std::string& line : all) {
        if (seen) {
            after.push_back(line);
        }
        seen = seen || line == marker;
    }
    return after;
}

HMODULE LoadPlugin(const Game& game, const std::string& asiPath) {
    game.driver().note("LoadLibrary");
    const HMODULE plugin = LoadLibraryA(asiPath.c_str());
    if (plugin == nullptr) {
        Fail("LoadLibrary(" + asiPath + ") failed with error " + std::to_string(GetLastError()));
    }
    return plugin;
}

void UnloadPlugin(const Game& game, HMODULE plugin) {
    game.driver().note("FreeLibrary");
    Expect(FreeLibrary(plugin) != FALSE, "FreeLibrary of the plugin failed");
    game.driver().note("unloaded");
}

// The complete host: registrations at load, start-up and idle frames, keyboard messages from two
// threads, and the withdrawal of both registrations at unload.
void RunWithHost(const Game& game, const std::string& asiPath) {
    const StandinDriver& driver = game.driver();
    const HMODULE plugin = LoadPlugin(game, asiPath);
    if (plugin == nullptr) {
        return;
    }
    ExpectLines(HostSideAfter(game, "LoadLibrary"), {"scriptRegister", "keyboardHandlerRegister"},
                "registrations at load");
    Expect(driver.registeredModule() == plugin, "the script is registered under the .asi's handle");

    driver.runFrames(3);
    const std::vector<std::string> idle = IdleFrameCalls();
    Expect(idle.size() == 257, "an idle frame has 257 calls");
    ExpectLines(game.CallsOfFrame(1), Concat(StartupCalls(), idle),
                "frame 1: start-up, then a pass");
    ExpectLines(game.CallsOfFrame(2), idle, "frame 2: an idle pass");
    ExpectLines(game.CallsOfFrame(3), idle, "frame 3: an idle pass");

    // Keys from the loader's thread and from another, as a window procedure would send them;
    // 255 and above lie outside the key table.
    driver.sendKeyMessage(0x4B, 0, 0, 0);
    driver.sendKeyMessage(254, 1, 1, 1);
    driver.sendKeyMessage(255, 0, 0, 0);
    std::thread other([&driver] { driver.sendKeyMessage(0x4B, 0, 1, 1); });
    other.join();
    driver.runFrames(2);
    ExpectLines(game.CallsOfFrame(5), idle, "frame 5: still idle after keyboard messages");
    ExpectLines(game.Trace(), {}, "an idle game writes no trace");
    ExpectLines(
        HostSideAfter(game, "keyboardHandlerRegister"),
        {"scriptWait(0)", "scriptWait(0)", "scriptWait(0)", "scriptWait(0)", "scriptWait(0)"},
        "one wait of 0 per frame");

    UnloadPlugin(game, plugin);
    ExpectLines(HostSideAfter(game, "FreeLibrary"),
                {"scriptUnregister", "keyboardHandlerUnregister", "unloaded"},
                "unload withdraws the script, then the keyboard handler");
    Expect(driver.hasScript() == 0 && driver.hasKeyboardHandler() == 0,
           "the host holds nothing of the plugin after unload");
    const size_t callsBefore = game.Calls().size();
    driver.runFrames(1);
    Expect(game.Calls().size() == callsBefore, "no native call after unload");
}

// No host when the plugin loads: it must load, register nothing, and not call the host even when
// one is loaded later and the plugin is unloaded after it.
void RunWithoutHost(const std::string& asiPath, const std::string& standinPath) {
    Expect(GetModuleHandleA("ScriptHookRDR2.dll") == nullptr, "no host in the process yet");
    const HMODULE plugin = LoadLibraryA(asiPath.c_str());
    if (plugin == nullptr) {
        Fail("LoadLibrary of the plugin without a host failed with error " +
             std::to_string(GetLastError()));
        return;
    }
    const HMODULE host = LoadLibraryA(standinPath.c_str());
    if (host == nullptr) {
        Fail("cannot load the stand-in host");
        return;
    }
    const auto table = reinterpret_cast<StandinDriverTableFunction>(
        reinterpret_cast<void*>(GetProcAddress(host, "StandinDriverTable")));
    const StandinDriver& driver = *table();
    Game game(driver);
    driver.runFrames(2);
    UnloadPlugin(game, plugin);
    game.Print("log", 2);
    ExpectLines(game.HostSide(), {"FreeLibrary", "unloaded"},
                "a plugin loaded without a host never calls one");
    ExpectLines(game.Calls(), {}, "no native calls");
}

// A host without nativeCall: the plugin binds nothing, so it registers nothing.
void RunWithPartialHost(const Game& game, const std::string& asiPath) {
    const HMODULE plugin = LoadPlugin(game, asiPath);
    if (plugin == nullptr) {
        return;
    }
    Expect(game.driver().hasScript() == 0 && game.driver().hasKeyboardHandler() == 0,
           "nothing registered with a partial host");
    game.driver().runFrames(2);
    UnloadPlugin(game, plugin);
    ExpectLines(game.HostSide(), {"LoadLibrary", "FreeLibrary", "unloaded"},
                "an inert plugin neither registers nor unregisters");
    ExpectLines(game.Calls(), {}, "no native calls");
}

// The game's own layout of the nearby-peds block (a 32-bit count padded to 8 bytes, then one
// 8-byte slot per handle: 256 bytes for 31 peds) and 8-byte target slots. The plugin reads the
// block as 32-bit slots, so it sees the low halves of the first 15 handles in its even slots and
// the (zero) high halves in its odd ones. What must hold: a frame in that layout asks the game
// exactly what the same frame asks when the game fills those 32-bit slots directly, and frame
// after frame nothing else the script keeps on its stack is disturbed.
void RunGameLayout(const Game& game, const std::string& asiPath) {
    const StandinDriver& driver = game.driver();
    std::vector<int32_t> handles;
    for (int32_t handle = 101; handle <= 131; ++handle) {
        driver.addPed(handle, "townsfolk", "A_M_M_ValTownfolk_01");
        handles.push_back(handle);
    }
    // What the plugin reads from the 8-byte layout, laid out in its own 32-bit slots 1 to 31.
    std::vector<int32_t> asReadSlots(31, 0);
    for (int32_t wide = 0; 2 * (wide + 1) <= 31; ++wide) {
        asReadSlots[static_cast<size_t>(2 * (wide + 1) - 1)] = handles[static_cast<size_t>(wide)];
    }

    const HMODULE plugin = LoadPlugin(game, asiPath);
    if (plugin == nullptr) {
        return;
    }
    driver.setLockOnTarget(101, 1);
    driver.setNearbyPeds(handles.data(), static_cast<int32_t>(handles.size()), 1);
    driver.runFrames(2);
    driver.setNearbyPeds(asReadSlots.data(), static_cast<int32_t>(asReadSlots.size()), 0);
    driver.runFrames(1);
    driver.setNearbyPeds(handles.data(), static_cast<int32_t>(handles.size()), 1);
    driver.runFrames(60);

    const std::vector<std::string> wideFrame = game.CallsOfFrame(2);
    ExpectLines(game.CallsOfFrame(3), wideFrame,
                "the 32-bit fill of the same handles asks the same as the game's layout");
    std::vector<std::string> social;
    AppendSocialPass(social, asReadSlots);
    Expect(wideFrame.size() > 5 + social.size() &&
               std::vector<std::string>(
                   wideFrame.begin() + 5,
                   wideFrame.begin() + 5 + static_cast<std::ptrdiff_t>(social.size())) == social,
           "the social pass sees the first 15 handles in the even slots");
    Expect(std::find(wideFrame.begin(), wideFrame.end(), "SetAmbientVoiceName(1, \"arthur\")") !=
               wideFrame.end(),
           "the 8-byte target is read: the player's voice becomes arthur");
    for (int frame = 4; frame <= 63; ++frame) {
        ExpectLines(game.CallsOfFrame(frame), wideFrame,
                    "frame " + std::to_string(frame) + " in the game's layout");
    }
    ExpectLines(game.Trace(), {}, "nothing to say to a ped that is only targeted");

    // What the script keeps from frame to frame survives the game's fills. The positive prompt
    // (on a ped that can be neither dismissed nor sent off) only stamps the interaction time;
    // in the next frame the game's ambient speech on the player is cut because of it.
    driver.pressControl("INPUT_INTERACT_LOCKON_POS");
    driver.runFrames(1);
    driver.setAmbientSpeechPlaying(1);
    driver.runFrames(1);
    const std::vector<std::string> cut = game.TraceOfFrame(65);
    Expect(cut.size() == 1 && cut[0].rfind("stopped, time since last itneract: ", 0) == 0 &&
               std::stoi(cut[0].substr(35)) <= 5,
           "frame 65: the speech window opened two frames ago cuts the game's speech");
    // The trace line sits between the call that found the speech and the one that stops it.
    const std::vector<LogLine> log = game.Log();
    std::vector<std::string> around;
    for (size_t index = 0; index < log.size(); ++index) {
        if (log[index].frame == 65 && log[index].kind == 'T' && index > 0 &&
            index + 1 < log.size()) {
            around = {log[index - 1].text, log[index + 1].text};
        }
    }
    ExpectLines(around, {"IsAmbientSpeechPlaying(1) -> 1", "StopAmbientSpeech(1, 0)"},
                "the trace line in its place among the calls");
    driver.pressControl("INPUT_INTERACT_LOCKON_NEG");
    driver.runFrames(1);
    ExpectLines(game.TraceOfFrame(66), {"antagonize "}, "frame 66: the negative prompt");
    UnloadPlugin(game, plugin);
    ExpectLines(HostSideAfter(game, "FreeLibrary"),
                {"scriptUnregister", "keyboardHandlerUnregister", "unloaded"}, "unload");
}

const StandinDriver* LoadStandin(const std::string& path) {
    const HMODULE host = LoadLibraryA(path.c_str());
    if (host == nullptr) {
        std::fprintf(stderr, "cannot load the stand-in host %s (error %lu)\n", path.c_str(),
                     GetLastError());
        return nullptr;
    }
    const auto table = reinterpret_cast<StandinDriverTableFunction>(
        reinterpret_cast<void*>(GetProcAddress(host, "StandinDriverTable")));
    return table != nullptr ? table() : nullptr;
}

// The stand-in answers the performance counter at 1e9 counts a second so that the plugin's
// steady_clock reads the world's nanoseconds unchanged. This checks that with the same runtime
// the plugin links (libstdc++ over winpthread's clock_gettime), in this program's own imports.
LONGLONG counterNow = 0;
BOOL WINAPI CounterNow(LARGE_INTEGER* count) {
    count->QuadPart = counterNow;
    return TRUE;
}
BOOL WINAPI CounterFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = 1000000000;
    return TRUE;
}

void CheckSteadyClock() {
    standin::ImportReplacement counter[] = {
        {"KERNEL32.dll", "QueryPerformanceCounter", reinterpret_cast<void*>(CounterNow)},
        {"KERNEL32.dll", "QueryPerformanceFrequency", reinterpret_cast<void*>(CounterFrequency)},
    };
    Expect(standin::PatchImports(GetModuleHandleA(nullptr), counter, 2) && counter[0].patched > 0 &&
               counter[1].patched > 0,
           "the loader imports the performance counter and its frequency");
    // The world's first frames, steps around a second's boundary, a day of frames, large values.
    constexpr LONGLONG kStep = 16666667;
    constexpr LONGLONG kStart = 1000LL * 1000000000LL;
    for (const LONGLONG nanos : {0LL, 1LL, 999999999LL, 1000000000LL, 1000000001LL, kStart,
                                 kStart + kStep, kStart + 59 * kStep, kStart + 5184000 * kStep,
                                 123456789012345678LL, 4611686018427387903LL}) {
        counterNow = nanos;
        const int64_t read = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
        Expect(read == nanos, "steady_clock reads " + std::to_string(read) + " ns at counter " +
                                  std::to_string(nanos));
    }
}

struct ScenarioOptions {
    std::string file;
    uint64_t seed = 0;
    bool hasSeed = false;
    std::string asiPath;
    std::string standinPath;
};

// The directory of this program, with a trailing backslash.
std::string LoaderDirectory() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path, length);
    return directory.substr(0, directory.find_last_of("\\/") + 1);
}

// Returns false, after saying why, when the command line cannot be used.
bool ParseScenarioOptions(int argc, char** argv, ScenarioOptions& options) {
    options.asiPath = LoaderDirectory() + "..\\Brimmaloch.asi";
    options.standinPath = LoaderDirectory() + "complete\\ScriptHookRDR2.dll";
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (index + 1 >= argc) {
            std::fprintf(stderr, "brimmaloch-loader: %s needs a value\n", option.c_str());
            return false;
        }
        const std::string value = argv[++index];
        if (option == "--scenario") {
            options.file = WindowsPath(value);
        } else if (option == "--seed") {
            char* end = nullptr;
            errno = 0;
            options.seed = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || value[0] == '-' || *end != '\0' || errno == ERANGE) {
                std::fprintf(stderr, "brimmaloch-loader: --seed %s is not a number\n",
                             value.c_str());
                return false;
            }
            options.hasSeed = true;
        } else if (option == "--asi") {
            options.asiPath = WindowsPath(value);
        } else if (option == "--host") {
            options.standinPath = WindowsPath(value);
        } else {
            std::fprintf(stderr, "brimmaloch-loader: unknown option %s\n", option.c_str());
            return false;
        }
    }
    if (options.file.empty()) {
        std::fprintf(stderr, "brimmaloch-loader: --scenario FILE is needed\n");
        return false;
    }
    return true;
}

// The run's output goes to the standard output as it was before the trace capture took it over.
void WriteToHandle(const char* text, void* context) {
    const HANDLE handle = *static_cast<HANDLE*>(context);
    size_t left = std::strlen(text);
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = left > 65536 ? 65536 : static_cast<DWORD>(left);
        if (WriteFile(handle, text, chunk, &written, nullptr) == 0 || written == 0) {
            return;
        }
        text += written;
        left -= written;
    }
}

// The plugin loaded into the stand-in as the game loads it, then the scenario played frame by
// frame, with the plugin's clock, random device and tick count answered by the world.
int RunScenario(const ScenarioOptions& options) {
    constexpr int kUnusable = 2;
    HANDLE output = INVALID_HANDLE_VALUE;
    if (DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(),
                        &output, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0) {
        std::fprintf(stderr, "brimmaloch-loader: no standard output\n");
        return kUnusable;
    }
    const StandinDriver* driver = LoadStandin(options.standinPath);
    if (driver == nullptr) {
        return kUnusable;
    }
    if (driver->loadScenario(options.file.c_str(), options.seed, options.hasSeed ? 1 : 0) != 0) {
        std::fprintf(stderr, "brimmaloch-loader: %s\n", driver->errorText());
        return kUnusable;
    }
    driver->captureTrace(1);
    const HMODULE plugin = LoadLibraryA(options.asiPath.c_str());
    if (plugin == nullptr) {
        driver->captureTrace(0);
        std::fprintf(stderr, "brimmaloch-loader: cannot load %s (error %lu)\n",
                     options.asiPath.c_str(), GetLastError());
        return kUnusable;
    }
    const std::string notAnswered = driver->answerSystemCalls(plugin);
    int result = kUnusable;
    if (notAnswered.empty()) {
        result = driver->playScenario(WriteToHandle, &output);
    }
    driver->captureTrace(0);
    if (!notAnswered.empty()) {
        std::fprintf(stderr, "brimmaloch-loader: %s: %s\n", options.asiPath.c_str(),
                     notAnswered.c_str());
    } else if (result == 1) {
        std::fprintf(stderr, "brimmaloch-loader: expectation not met (seed %llu)\n%s\n",
                     static_cast<unsigned long long>(driver->scenarioSeed()), driver->errorText());
    } else if (result != 0) {
        std::fprintf(stderr, "brimmaloch-loader: %s\n", driver->errorText());
    }
    std::fflush(stderr);
    FreeLibrary(plugin);
    CloseHandle(output);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && argv[1][0] == '-') {
        ScenarioOptions options;
        if (!ParseScenarioOptions(argc, argv, options)) {
            return 2;
        }
        return RunScenario(options);
    }
    if (argc == 2 && std::string(argv[1]) == "steady-clock") {
        CheckSteadyClock();
        std::printf("steady-clock: %d mismatch(es)\n", failures);
        return failures == 0 ? 0 : 1;
    }
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: brimmaloch-loader host|no-host|partial-host|game-layout "
                     "Brimmaloch.asi ScriptHookRDR2.dll\n"
                     "       brimmaloch-loader steady-clock\n"
                     "       brimmaloch-loader --scenario FILE [--seed N] [--asi ASI] "
                     "[--host STANDIN]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::string asiPath = WindowsPath(argv[2]);
    const std::string standinPath = WindowsPath(argv[3]);
    if (mode == "no-host") {
        RunWithoutHost(asiPath, standinPath);
    } else {
        const StandinDriver* driver = LoadStandin(standinPath);
        if (driver == nullptr) {
            return 2;
        }
        const Game game(*driver);
        driver->captureTrace(1);
        if (mode == "host") {
            RunWithHost(game, asiPath);
        } else if (mode == "partial-host") {
            RunWithPartialHost(game, asiPath);
        } else if (mode == "game-layout") {
            RunGameLayout(game, asiPath);
        } else {
            std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
            return 2;
        }
        driver->captureTrace(0);
        game.Print("log", 3);
    }
    std::printf("%s: %d mismatch(es)\n", mode.c_str(), failures);
    return failures == 0 ? 0 : 1;
}
