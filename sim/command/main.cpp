// brimmaloch-sim: plays scenario files on the simulated game and lists the catalogue.
//
//   brimmaloch-sim run SCENARIO [--calls | --transcript] [--seed N] [--frames FIRST-LAST]
//                               [--timeline FILE.svg] [--ini FILE] [--log FILE]
//   brimmaloch-sim catalogue            (or brimmaloch-sim --catalogue)
//
// Exit codes: 0 all expectations hold, 1 an expectation failed or a forced draw does not fit the
// plugin's draws, 2 the scenario file or the command line cannot be used.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "catalogue/catalogue.h"
#include "sim/command/catalogue_listing.h"
#include "sim/scenario/expectations.h"
#include "sim/scenario/scenario.h"
#include "sim/host/simulator.h"
#include "sim/command/timeline.h"
#include "sim/command/transcript.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUnusable = 2;

enum class Output { Trace, Calls, Transcript };

struct RunOptions {
    Output output = Output::Trace;
    std::optional<uint64_t> seed;
    std::optional<std::pair<int, int>> frames;  // first and last frame printed
    std::string timeline;                       // the SVG file to write, or ""
    std::string ini;                            // Brimmaloch.ini for the plugin, or ""
    std::string log;                            // where Brimmaloch.log goes, or ""
};

const char* KindMark(sim::LogEntry::Kind kind) {
    switch (kind) {
        case sim::LogEntry::Kind::Call:
            return "call ";
        case sim::LogEntry::Kind::Trace:
            return "trace";
        case sim::LogEntry::Kind::Host:
            return "host ";
        case sim::LogEntry::Kind::Draw:
            return "draw ";
    }
    return "?    ";
}

std::string Marked(const sim::LogEntry& entry) {
    return "[frame " + std::to_string(entry.frame) + "] " + KindMark(entry.kind) + " " + entry.text;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A seed as the file's "seed" field takes it: a whole number from 0 to sim::kScenarioSeedMax,
// written in decimal as JSON writes one (no sign, no leading zero, no fraction or exponent).
std::optional<uint64_t> ParseSeed(const std::string& text) {
    if (!AllDigits(text) || (text.size() > 1 && text[0] == '0') || text.size() > 19) {
        return std::nullopt;
    }
    const uint64_t value = std::stoull(text);
    if (value > sim::kScenarioSeedMax) {
        return std::nullopt;
    }
    return value;
}

// "FIRST-LAST", both frame numbers from 1, FIRST at most LAST.
std::optional<std::pair<int, int>> ParseFrames(const std::string& text) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        return std::nullopt;
    }
    const std::string first = text.substr(0, dash);
    const std::string last = text.substr(dash + 1);
    if (!AllDigits(first) || !AllDigits(last) || first.size() > 9 || last.size() > 9) {
        return std::nullopt;
    }
    const int firstFrame = std::stoi(first);
    const int lastFrame = std::stoi(last);
    if (firstFrame < 1 || lastFrame < firstFrame) {
        return std::nullopt;
    }
    return std::make_pair(firstFrame, lastFrame);
}

// The transcript's account of a frame's draws: "frame 30  20:15  draws below 4 -> 1 (forced),
// below 27 -> 26 (forced)".
std::optional<std::string> DrawsLine(const sim::World& world, int number) {
    std::string draws;
    for (const sim::Draw& draw : world.Draws()) {
        if (draw.frame == number) {
            draws += (draws.empty() ? "" : ", ") + std::string("below ") +
                     std::to_string(draw.bound) + " -> " + std::to_string(draw.result) +
                     (draw.forced ? " (forced)" : "");
        }
    }
    if (draws.empty()) {
        return std::nullopt;
    }
    char head[48];
    std::snprintf(head, sizeof head, "frame %d  %02d:%02d  draws ", number,
                  static_cast<int>(world.state.hour), static_cast<int>(world.state.minute));
    return head + draws;
}

// Why the timeline cannot be written to `timeline`, if it cannot: no name, or the scenario file
// itself under another name or through a link (drawing would replace the scenario).
std::optional<std::string> RefuseTimelinePath(const std::string& scenario,
                                              const std::string& timeline) {
    if (timeline.empty()) {
        return std::string("--timeline: give the SVG file to write, e.g. --timeline run.svg");
    }
    std::error_code error;
    if (std::filesystem::equivalent(scenario, timeline, error)) {
        return "--timeline " + timeline + ": that is the scenario file; give another file";
    }
    return std::nullopt;
}

// Why a file the run writes (--timeline, --log) would replace one it reads (the scenario,
// --ini) or the other one it writes, if it would.
std::optional<std::string> RefuseWritingOverInputs(const std::string& scenario,
                                                   const RunOptions& options) {
    const std::pair<const char*, const std::string*> written[] = {{"--timeline", &options.timeline},
                                                                  {"--log", &options.log}};
    const std::pair<const char*, const std::string*> others[] = {
        {"the scenario file", &scenario},
        {"the --ini file", &options.ini},
        {"the --timeline file", &options.timeline}};
    for (const auto& [option, file] : written) {
        for (const auto& [name, other] : others) {
            std::error_code error;
            if (!file->empty() && file != other && !other->empty() &&
                std::filesystem::equivalent(*file, *other, error)) {
                return std::string(option) + " " + *file + ": that is " + name +
                       "; give another file";
            }
        }
    }
    return std::nullopt;
}

int Run(const std::string& path, const RunOptions& options) {
    if (const std::optional<std::string> refusal = RefuseWritingOverInputs(path, options)) {
        std::cerr << "brimmaloch-sim: " << *refusal << '\n';
        return kExitUnusable;
    }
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
    if (options.frames && options.frames->first > scenario.lastFrame) {
        std::cerr << "brimmaloch-sim: --frames " << options.frames->first << "-"
                  << options.frames->second << ": the run ends at frame " << scenario.lastFrame
                  << '\n';
        return kExitUnusable;
    }
    std::ofstream timelineFile;
    if (!options.timeline.empty()) {
        timelineFile.open(options.timeline, std::ios::binary | std::ios::trunc);
        if (!timelineFile) {
            std::cerr << "brimmaloch-sim: --timeline " << options.timeline
                      << ": cannot be written\n";
            return kExitUnusable;
        }
    }
    if (!options.ini.empty() && !std::ifstream(options.ini, std::ios::binary)) {
        std::cerr << "brimmaloch-sim: --ini " << options.ini << ": cannot be read\n";
        return kExitUnusable;
    }
    std::ofstream logFile;
    if (!options.log.empty()) {
        logFile.open(options.log, std::ios::binary | std::ios::trunc);
        if (!logFile) {
            std::cerr << "brimmaloch-sim: --log " << options.log << ": cannot be written\n";
            return kExitUnusable;
        }
    }
    const bool seedFixed = options.seed || scenario.seed;
    const uint64_t seed = options.seed    ? *options.seed
                          : scenario.seed ? *scenario.seed
                                          : sim::FreshScenarioSeed();
    if (!seedFixed) {
        // A run with fresh entropy, good or bad, can only be looked at again with its seed.
        std::cerr << "brimmaloch-sim: seed " << seed << " (replay with --seed " << seed << ")\n";
    }
    const auto shown = [&options](int number) {
        return !options.frames ||
               (number >= options.frames->first && number <= options.frames->second);
    };

    // The simulator takes over std::cout to capture the plugin's trace; our own output goes to
    // the real standard output through this stream.
    std::ostream out(std::cout.rdbuf());
    sim::RunRecord record;
    sim::TimelineRecord timeline;
    std::optional<sim::ExpectationFailure> drawFailure;
    {
        sim::SimulatorOptions simulatorOptions;
        simulatorOptions.seed = seed;
        // The trace goes out as the plugin prints it, unless only some frames are wanted.
        simulatorOptions.echoTrace =
            options.output == Output::Trace && !options.frames ? &out : nullptr;
        simulatorOptions.settingsPath = options.ini;
        sim::Simulator game(simulatorOptions);
        game.world.recordCalls = options.output == Output::Calls;
        sim::PlayScenario(scenario, game, [&](int number) {
            record.Take(game.world, number);
            if (!options.timeline.empty()) {
                sim::TakeTimelineFrame(timeline, scenario, game.world, number);
            }
            if (shown(number)) {
                if (options.output == Output::Calls) {
                    for (const sim::LogEntry& entry : game.world.Log()) {
                        if (shown(entry.frame)) {
                            out << Marked(entry) << '\n';
                        }
                    }
                } else if (options.output == Output::Transcript) {
                    const std::optional<std::string> line =
                        sim::TranscriptLine(scenario, number, game.world, *record.Frame(number));
                    if (line) {
                        out << *line << '\n';
                    }
                    const std::optional<std::string> draws = DrawsLine(game.world, number);
                    if (draws) {
                        out << *draws << '\n';
                    }
                } else if (options.frames) {
                    for (const std::string& line : game.world.TraceOfFrame(number)) {
                        out << line << '\n';
                    }
                }
            }
            // What a frame left in the log has been taken: a long run keeps only its output.
            game.world.ClearLog();
        });
        drawFailure = sim::CheckForcedDraws(scenario, game.world);
        // The game unloads the library at its end: the log's last line.
        game.Detach();
        for (const std::string& line : game.PluginLog()) {
            logFile << line << '\n';
        }
    }
    out.flush();

    if (timelineFile.is_open()) {
        timelineFile << sim::TimelineSvg(scenario, timeline);
        timelineFile.close();
        if (!timelineFile) {
            std::cerr << "brimmaloch-sim: --timeline " << options.timeline
                      << ": cannot be written\n";
            return kExitUnusable;
        }
    }
    if (drawFailure) {
        std::cerr << "brimmaloch-sim: a forced draw does not fit the plugin's draws (seed " << seed
                  << ")\n"
                  << drawFailure->message << '\n';
        return kExitFailed;
    }
    const std::optional<sim::ExpectationFailure> failure = sim::CheckExpectations(scenario, record);
    if (failure) {
        std::cerr << "brimmaloch-sim: expectation not met (seed " << seed << ")\n"
                  << failure->message << '\n';
        return kExitFailed;
    }
    return 0;
}

void PrintCatalogue() {
    BuildCatalogue();
    for (const std::string& line : sim::CatalogueListing()) {
        std::cout << line << '\n';
    }
}

int RunCommand(int argc, char** argv) {
    CLI::App app{"Plays Brimmaloch scenario files on the simulated game, or lists the catalogue.",
                 "brimmaloch-sim"};
    // The library's messages read like the tool's own (subcommands inherit this).
    app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
        return "brimmaloch-sim: " + CLI::FailureMessage::simple(failed, error);
    });
    bool catalogueFlag = false;
    CLI::Option* catalogueOption = app.add_flag(
        "--catalogue", catalogueFlag, "Print every catalogue entry, as `catalogue` does");

    CLI::App* run = app.add_subcommand(
        "run", "Play a scenario file: print the plugin's trace, check the file's expectations");
    std::string path;
    bool calls = false;
    bool transcript = false;
    std::string seedText;
    std::string framesText;
    std::string timelinePath;
    run->add_option("SCENARIO", path, "The scenario file (JSON)")->required();
    CLI::Option* callsOption =
        run->add_flag("--calls", calls,
                      "Also print every native call with decoded arguments and result, and the "
                      "host requests, each line marked with its frame");
    run->add_flag("--transcript", transcript,
                  "Print a readable account instead: per frame what happened and what was said")
        ->excludes(callsOption);
    CLI::Option* seedOption = run->add_option(
        "--seed", seedText,
        "Seed every random draw: a whole number from 0 to 9223372036854775807, as the file's "
        "\"seed\" takes (default: the file's seed, else fresh entropy, printed on standard "
        "error)");
    CLI::Option* framesOption = run->add_option(
        "--frames", framesText,
        "Print the trace, calls or transcript of frames FIRST-LAST only (every frame still runs, "
        "and every expectation is checked)");
    CLI::Option* timelineOption = run->add_option(
        "--timeline", timelinePath,
        "Also draw the run as a timeline picture into FILE.svg (SVG 1.1); not the scenario file");
    run->excludes(catalogueOption);
    std::string iniPath;
    std::string logPath;
    run->add_option("--ini", iniPath,
                    "Play the scenario under this Brimmaloch.ini, as if it lay beside the .asi "
                    "(default: none, the plugin as it is without settings); the scenario's "
                    "keyboard entries reach its toggle and reload keys");
    run->add_option("--log", logPath,
                    "Write the plugin's Brimmaloch.log of the run into FILE: the settings read, "
                    "their problems, each toggle and reload");

    CLI::App* catalogue = app.add_subcommand(
        "catalogue", "Print every catalogue entry: list, position, line, voice, variations");
    app.require_subcommand(0, 1);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : kExitUnusable;
    }

    if (catalogueFlag || catalogue->parsed()) {
        PrintCatalogue();
        return 0;
    }
    if (run->parsed()) {
        RunOptions options;
        options.output = calls ? Output::Calls : transcript ? Output::Transcript : Output::Trace;
        if (seedOption->count() > 0) {
            options.seed = ParseSeed(seedText);
            if (!options.seed) {
                std::cerr << "brimmaloch-sim: --seed \"" << seedText
                          << "\": a seed is a whole number from 0 to " << sim::kScenarioSeedMax
                          << ", written in decimal, as the file's \"seed\" takes\n";
                return kExitUnusable;
            }
        }
        if (framesOption->count() > 0) {
            options.frames = ParseFrames(framesText);
            if (!options.frames) {
                std::cerr << "brimmaloch-sim: --frames \"" << framesText
                          << "\": give FIRST-LAST, two frame numbers from 1 with FIRST at most "
                             "LAST, e.g. --frames 100-200\n";
                return kExitUnusable;
            }
        }
        if (timelineOption->count() > 0) {
            const std::optional<std::string> refusal = RefuseTimelinePath(path, timelinePath);
            if (refusal) {
                std::cerr << "brimmaloch-sim: " << *refusal << '\n';
                return kExitUnusable;
            }
        }
        options.timeline = timelinePath;
        options.ini = iniPath;
        options.log = logPath;
        return Run(path, options);
    }
    std::cerr << app.help();
    return kExitUnusable;
}

}  // namespace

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
