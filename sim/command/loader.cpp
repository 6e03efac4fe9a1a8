// Plays a scenario file on the real Brimmaloch.asi under Windows (or Wine), as the game loads it:
// only the .asi is loaded, from a game folder where the stand-in ScriptHookRDR2.dll sits beside
// it, and the stand-in comes in as the .asi's import. The world's clock, random device and tick
// count answer the plugin, so the run prints what `brimmaloch-sim run FILE --seed N --calls`
// prints on Linux, line for line.
//
//   brimmaloch-loader --scenario FILE [--seed N] [--asi ASI] [--second-copy ASI]
//                     [--terminate-after-frame N] [--dirty-high-half]
//   brimmaloch-loader --hostile SEED [--frames N] [--asi ASI]
//
// --second-copy loads a second copy of the .asi from another folder right after the first, as a
// player's mod manager would, and unloads it first: the run must play as with the first alone.
// --terminate-after-frame ends the process with TerminateProcess once frame N has run, as a game
// that crashes ends: no unload, nothing flushed or closed (exit code 9).
// --dirty-high-half: the high half of every 32-bit result slot is left dirty, as the game leaves
// it.
// --hostile plays N frames (2000 unless given) of a hostile game seeded with SEED instead of a
// scenario: arbitrary answers to every native, with the game's handles (a ped's entity is the
// ped, one ped per nearby slot), the game's hashes of names, and one answer per question in a
// frame. Nothing is printed; the plugin's recording, where the game folder's Brimmaloch.ini asks
// for one, holds its calls. Exit code 0 once the frames have run.
//
// ASI defaults to the build's game folder with the complete stand-in,
// ..\game\complete\Brimmaloch.asi beside the loader. Exit codes as brimmaloch-sim's: 0 the
// expectations hold, 1 one failed, 2 the run cannot be made.
#include <windows.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "sim/command/command_line.h"
#include "sim/host/standin/asi_loading.h"
#include "sim/host/standin/standin_driver.h"

namespace {

constexpr int kUnusable = 2;

struct ScenarioOptions {
    std::string file;
    std::optional<uint64_t> seed;
    std::string asiPath;
    std::string secondCopyPath;
    std::optional<int> terminateAfterFrame;
    bool dirtyHighHalf = false;
    std::optional<uint64_t> hostileSeed;
    int frames = 2000;
};

constexpr UINT kTerminatedExitCode = 9;

// Where the run's output goes, and when the process dies.
struct OutputTarget {
    HANDLE handle = INVALID_HANDLE_VALUE;
    int framesWritten = 0;  // frame 0's log (the attach) comes first
    std::optional<int> terminateAfterFrame;
};

// The directory of this program, with a trailing backslash.
std::string LoaderDirectory() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path, length);
    return directory.substr(0, directory.find_last_of("\\/") + 1);
}

// The run's output goes to the standard output as it was before the trace capture took it over.
void WriteToHandle(const char* text, void* context) {
    OutputTarget& target = *static_cast<OutputTarget*>(context);
    const HANDLE handle = target.handle;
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
    if (target.terminateAfterFrame && target.framesWritten++ == *target.terminateAfterFrame) {
        TerminateProcess(GetCurrentProcess(), kTerminatedExitCode);
    }
}

// The plugin loaded as the game loads it, the scenario given to the host that came in with it
// before the first frame, then played frame by frame.
int RunScenario(const ScenarioOptions& options) {
    HANDLE output = INVALID_HANDLE_VALUE;
    if (DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(),
                        &output, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0) {
        std::fprintf(stderr, "brimmaloch-loader: no standard output\n");
        return kUnusable;
    }
    const HMODULE plugin = standin::LoadAsi(options.asiPath);
    if (plugin == nullptr) {
        std::fprintf(stderr, "brimmaloch-loader: Windows refuses %s (error %lu)\n",
                     options.asiPath.c_str(), GetLastError());
        CloseHandle(output);
        return kUnusable;
    }
    const StandinDriver* driver = standin::LoadedStandin();
    if (driver == nullptr) {
        std::fprintf(stderr, "brimmaloch-loader: %s did not bring in the stand-in host\n",
                     options.asiPath.c_str());
        FreeLibrary(plugin);
        CloseHandle(output);
        return kUnusable;
    }
    HMODULE secondCopy = nullptr;
    if (!options.secondCopyPath.empty()) {
        secondCopy = standin::LoadAsi(options.secondCopyPath);
        if (secondCopy == nullptr) {
            std::fprintf(stderr, "brimmaloch-loader: Windows refuses %s (error %lu)\n",
                         options.secondCopyPath.c_str(), GetLastError());
            FreeLibrary(plugin);
            CloseHandle(output);
            return kUnusable;
        }
    }
    int result = kUnusable;
    std::string notAnswered = driver->answerSystemCalls(plugin);
    if (notAnswered.empty() && secondCopy != nullptr) {
        notAnswered = driver->answerSystemCalls(secondCopy);
    }
    driver->leaveHighHalves(options.dirtyHighHalf ? 1 : 0);
    if (!notAnswered.empty()) {
        std::fprintf(stderr, "brimmaloch-loader: %s: %s\n", options.asiPath.c_str(),
                     notAnswered.c_str());
    } else if (options.hostileSeed) {
        result = driver->playHostile(*options.hostileSeed, options.frames);
        if (result != 0) {
            std::fprintf(stderr, "brimmaloch-loader: %s\n", driver->errorText());
        }
    } else if (driver->loadScenario(options.file.c_str(), options.seed.value_or(0),
                                    options.seed ? 1 : 0) != 0) {
        std::fprintf(stderr, "brimmaloch-loader: %s\n", driver->errorText());
    } else {
        driver->captureTrace(1);
        OutputTarget target{output, 0, options.terminateAfterFrame};
        result = driver->playScenario(WriteToHandle, &target);
        driver->captureTrace(0);
        if (result != 0) {
            std::fprintf(stderr, "brimmaloch-loader: %s\n", driver->errorText());
        }
    }
    std::fflush(stderr);
    if (secondCopy != nullptr) {
        FreeLibrary(secondCopy);
    }
    FreeLibrary(plugin);
    CloseHandle(output);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    ScenarioOptions options;
    options.asiPath = LoaderDirectory() + "..\\game\\complete\\Brimmaloch.asi";
    CLI::App app{"Plays a scenario file on the real Brimmaloch.asi, loaded as the game loads it",
                 "brimmaloch-loader"};
    CLI::Option* scenario = app.add_option("--scenario", options.file, "the scenario file (JSON)");
    CLI::Option* hostile =
        app.add_option("--hostile", options.hostileSeed,
                       "plays a hostile game with the game's handles, seeded with this, instead")
            ->check(sim::SeedRule("--hostile"))
            ->excludes(scenario);
    app.add_option("--frames", options.frames, "the hostile game's frames (2000)")
        ->check(CLI::PositiveNumber)
        ->needs(hostile);
    // The hostile game draws from its own seed and writes no trace to end after.
    app.add_option("--seed", options.seed,
                   "seeds every random draw (wins over the file's seed), as brimmaloch-sim's "
                   "--seed takes it")
        ->check(sim::SeedRule())
        ->excludes(hostile);
    app.add_option("--asi", options.asiPath,
                   "the .asi to load, in a game folder with the stand-in ScriptHookRDR2.dll");
    app.add_option("--second-copy", options.secondCopyPath,
                   "a second copy of the .asi, in another folder, loaded after the first");
    app.add_option("--terminate-after-frame", options.terminateAfterFrame,
                   "ends the process with TerminateProcess after this frame, as a crash would")
        ->check(CLI::PositiveNumber)
        ->excludes(hostile);
    app.add_flag("--dirty-high-half", options.dirtyHighHalf,
                 "leave the high half of every 32-bit result slot dirty, as the game does");
    try {
        app.parse(argc, argv);
    } catch (const sim::RefusedValue& refused) {
        std::fprintf(stderr, "brimmaloch-loader: %s\n", refused.what());
        return kUnusable;
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : kUnusable;
    }
    if (scenario->count() == 0 && hostile->count() == 0) {
        std::fprintf(stderr, "brimmaloch-loader: give --scenario FILE or --hostile SEED\n");
        return kUnusable;
    }
    options.file = standin::WindowsPath(options.file);
    options.asiPath = standin::WindowsPath(options.asiPath);
    if (!options.secondCopyPath.empty()) {
        options.secondCopyPath = standin::WindowsPath(options.secondCopyPath);
    }
    return RunScenario(options);
}
