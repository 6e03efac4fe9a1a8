// brimmaloch-sim: plays scenario files on the simulated game and lists the catalogue.
//
//   brimmaloch-sim run SCENARIO [--calls | --transcript] [--seed N]
//   brimmaloch-sim catalogue            (or brimmaloch-sim --catalogue)
//
// Exit codes: 0 all expectations hold, 1 an expectation failed, 2 the scenario file or the
// command line cannot be used.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <iostream>
#include <optional>
#include <random>
#include <string>

#include "catalogue/catalogue.h"
#include "sim/expectations.h"
#include "sim/scenario.h"
#include "sim/simulator.h"
#include "sim/transcript.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUnusable = 2;

// What `run` prints: Trace without a flag, Calls for `--calls`, Transcript for `--transcript`.
enum class Output { Trace, Calls, Transcript };

// Pads the kind to five characters so that the texts line up: a call in frame 3 starts `[frame 3]
// call  `, a trace line `[frame 3] trace `. Any kind other than Call and Trace is marked as host.
std::string Marked(const sim::LogEntry& entry) {
    const char* kind = entry.kind == sim::LogEntry::Kind::Call    ? "call "
                       : entry.kind == sim::LogEntry::Kind::Trace ? "trace"
                                                                  : "host ";
    return "[frame " + std::to_string(entry.frame) + "] " + kind + " " + entry.text;
}

// Every draw of a run follows from the seed; without one, the machine's entropy chooses it.
uint64_t FreshSeed() {
    // Joins two 32-bit draws into one 64-bit seed. The cast comes before the shift, since shifting
    // a 32-bit value by 32 is undefined.
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) | device();
}

// Loads the scenario, plays it while recording each frame, then checks the expectations against
// the record. Only ScenarioError from loading is handled here; other exceptions travel up to main,
// which also ends with exit code 2.
int Run(const std::string& path, Output output, std::optional<uint64_t> seedOption) {
    sim::Scenario scenario;
    try {
        scenario = sim::LoadScenarioFile(path);
    } catch (const sim::ScenarioError& error) {
        std::cerr << "brimmaloch-sim: " << error.what() << '\n';
        return kExitUnusable;
    }
    for (const std::string& warning : scenario.warnings) {
        std::cerr << "brimmaloch-sim: warning: " << warning << '\n';
    }
    // The command line wins over the file, and the file over fresh entropy. Presence is tested,
    // not value, so `--seed 0` is honoured.
    const uint64_t seed = seedOption ? *seedOption : scenario.seed ? *scenario.seed : FreshSeed();

    // The simulator takes over std::cout to capture the plugin's trace; our own output goes to
    // the real standard output through this stream.
    std::ostream out(std::cout.rdbuf());
    // Declared outside the block because the expectations are checked after the simulator is gone.
    sim::RunRecord record;
    {
        sim::SimulatorOptions options;
        options.seed = seed;
        options.echoTrace = output == Output::Trace ? &out : nullptr;
        sim::Simulator game(options);
        game.world.recordCalls = output == Output::Calls;
        // Called with a frame's number while the world still holds that frame's log. The order
        // inside matters: the record takes the frame first, because the transcript looks it up by
        // number, and the log is cleared last, after both have read it. Trace output needs no
        // branch here, as it goes through echoTrace.
        sim::PlayScenario(scenario, game, [&](int number) {
            record.Take(game.world, number);
            if (output == Output::Calls) {
                for (const sim::LogEntry& entry : game.world.Log()) {
                    out << Marked(entry) << '\n';
                }
            } else if (output == Output::Transcript) {
                // A frame may yield no line, and then nothing is printed for it.
                const std::optional<std::string> line =
                    sim::TranscriptLine(scenario, number, game.world, *record.Frame(number));
                if (line) {
                    out << *line << '\n';
                }
            }
            // What a frame left in the log has been taken: a long run keeps only its output.
            game.world.ClearLog();
        });
    }
    // Pushes the run's output out before a failure message goes to std::cerr, so the two keep
    // their order on a shared terminal.
    out.flush();

    const std::optional<sim::ExpectationFailure> failure = sim::CheckExpectations(scenario, record);
    if (failure) {
        // Names the seed even when it was drawn fresh, so the same run can be repeated with
        // `--seed`.
        std::cerr << "brimmaloch-sim: expectation not met (seed " << seed << ")\n"
                  << failure->message << '\n';
        return kExitFailed;
    }
    return 0;
}

// Prints one line per entry, with positions counted from 0 within each list and the variations
// joined by commas, such as `1,2,5`. An entry without variations leaves its line ending in a
// space.
void PrintCatalogue() {
    BuildCatalogue();
    for (const NamedCategoryList& list : categoryLists) {
        for (size_t position = 0; position < list.lines->size(); ++position) {
            const VoiceLineEntry& entry = (*list.lines)[position];
            std::string variations;
            for (int32_t variation : entry.Variations) {
                variations += (variations.empty() ? "" : ",") + std::to_string(variation);
            }
            std::cout << list.name << ' ' << position << ' ' << entry.VoiceLine << ' '
                      << entry.VoiceName << ' ' << variations << '\n';
        }
    }
}

// Declares the options, parses, and dispatches to the catalogue or a run. CLI11 keeps references
// to the local variables bound below and fills them during parse, so they must live until then and
// hold their defaults if an option is absent.
int RunCommand(int argc, char** argv) {
    CLI::App app{"Plays Brimmaloch scenario files on the simulated game, or lists the catalogue.",
                 "brimmaloch-sim"};
    bool catalogueFlag = false;
    app.add_flag("--catalogue", catalogueFlag, "Print every catalogue entry, as `catalogue` does");

    CLI::App* run = app.add_subcommand(
        "run", "Play a scenario file: print the plugin's trace, check the file's expectations");
    std::string path;
    bool calls = false;
    bool transcript = false;
    uint64_t seed = 0;
    run->add_option("SCENARIO", path, "The scenario file (JSON)")->required();
    CLI::Option* callsOption =
        run->add_flag("--calls", calls,
                      "Also print every native call with decoded arguments and result, and the "
                      "host requests, each line marked with its frame");
    run->add_flag("--transcript", transcript,
                  "Print a readable account instead: per frame what happened and what was said")
        ->excludes(callsOption);
    // The option pointer is kept because the value cannot show whether the seed was given: 0 is a
    // valid seed as well as the default.
    CLI::Option* seedOption = run->add_option(
        "--seed", seed, "Seed every random draw (default: the file's seed, else fresh entropy)");

    CLI::App* catalogue = app.add_subcommand(
        "catalogue", "Print every catalogue entry: list, position, line, voice, variations");
    // Zero subcommands must be allowed for `--catalogue` to work alone; a bare call then reaches
    // the help text at the end.
    app.require_subcommand(0, 1);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports `--help` through this exception too, with code 0. Its other codes are
        // folded into 2, so that a bad command line is not mistaken for a failed expectation.
        const int code = app.exit(error);
        return code == 0 ? 0 : kExitUnusable;
    }

    // The flag is looked at first, so it takes precedence over a `run` given with it.
    if (catalogueFlag || catalogue->parsed()) {
        PrintCatalogue();
        return 0;
    }
    if (run->parsed()) {
        const Output output = calls        ? Output::Calls
                              : transcript ? Output::Transcript
                                           : Output::Trace;
        return Run(path, output,
                   seedOption->count() > 0 ? std::optional<uint64_t>(seed) : std::nullopt);
    }
    std::cerr << app.help();
    return kExitUnusable;
}

}  // namespace

// Turns exceptions that escape RunCommand into a message and exit code 2, keeping 1 for
// expectations that were checked and failed.
int main(int argc, char** argv) {
    try {
        return RunCommand(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "brimmaloch-sim: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "brimmaloch-sim: unexpected error\n";
    }
    return kExitUnusable;
}
