// brimmaloch-sim: plays scenario files and game recordings on the simulated game, and lists the
// catalogue.
//
//   brimmaloch-sim run SCENARIO [--calls | --transcript] [--seed N] [--frames FIRST-LAST]
//                               [--timeline FILE.svg] [--record FILE.bmrec]
//   brimmaloch-sim replay RECORDING [--calls | --transcript] [--frames FIRST-LAST]
//                                   [--timeline FILE.svg]
//   brimmaloch-sim import RECORDING -o SCENARIO.json
//   brimmaloch-sim catalogue            (or brimmaloch-sim --catalogue)
//
// Exit codes: 0 all expectations hold (a replay followed its recording), 1 an expectation failed,
// a forced draw does not fit the plugin's draws or the replayed plugin left its recording, 2 the
// scenario or recording file or the command line cannot be used.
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
#include "game/record/recorder.h"
#include "sim/command/catalogue_listing.h"
#include "sim/command/timeline.h"
#include "sim/command/transcript.h"
#include "sim/host/simulator.h"
#include "sim/replay/recording_import.h"
#include "sim/replay/recording_reader.h"
#include "sim/replay/replay.h"
#include "sim/scenario/expectations.h"
#include "sim/scenario/scenario.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUnusable = 2;

enum class Output { Trace, Calls, Transcript };

struct RunOptions {
    Output output = Output::Trace;
    std::optional<uint64_t> seed;
    std::optional<std::pair<int, int>> frames;  // first and last frame printed
    std::string timeline;                       // the SVG file to write, or ""
    std::string record;                         // the recording to write, or ""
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

bool Shown(const RunOptions& options, int number) {
    return !options.frames || (number >= options.frames->first && number <= options.frames->second);
}

// What the options ask to see of frame `number`, after it ran.
void PrintFrame(const RunOptions& options, const sim::Scenario& scenario, const sim::World& world,
                const sim::RunRecord& record, int number, std::ostream& out) {
    if (options.output == Output::Calls) {
        for (const sim::LogEntry& entry : world.Log()) {
            if (Shown(options, entry.frame)) {
                out << Marked(entry) << '\n';
            }
        }
    } else if (options.output == Output::Transcript) {
        const std::optional<std::string> line =
            sim::TranscriptLine(scenario, number, world, *record.Frame(number));
        if (line) {
            out << *line << '\n';
        }
        const std::optional<std::string> draws = DrawsLine(world, number);
        if (draws) {
            out << *draws << '\n';
        }
    } else if (options.frames) {
        for (const std::string& line : world.TraceOfFrame(number)) {
            out << line << '\n';
        }
    }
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

int Run(const std::string& path, const RunOptions& options) {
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
    const bool seedFixed = options.seed || scenario.seed;
    const uint64_t seed = options.seed    ? *options.seed
                          : scenario.seed ? *scenario.seed
                                          : sim::FreshScenarioSeed();
    if (!seedFixed) {
        // A run with fresh entropy, good or bad, can only be looked at again with its seed.
        std::cerr << "brimmaloch-sim: seed " << seed << " (replay with --seed " << seed << ")\n";
    }

    // The simulator takes over std::cout to capture the plugin's trace; our own output goes to
    // the real standard output through this stream.
    std::ostream out(std::cout.rdbuf());
    sim::RunRecord record;
    sim::TimelineRecord timeline;
    std::optional<sim::ExpectationFailure> drawFailure;
    std::string recordingBytes;
    {
        sim::SimulatorOptions simulatorOptions;
        simulatorOptions.seed = seed;
        // The trace goes out as the plugin prints it, unless only some frames are wanted.
        simulatorOptions.echoTrace =
            options.output == Output::Trace && !options.frames ? &out : nullptr;
        sim::Simulator game(simulatorOptions);
        game.world.recordCalls = options.output == Output::Calls;
        recordSettings.enabled = !options.record.empty();
        sim::PlayScenario(scenario, game, [&](int number) {
            record.Take(game.world, number);
            if (!options.timeline.empty()) {
                sim::TakeTimelineFrame(timeline, scenario, game.world, number);
            }
            if (Shown(options, number)) {
                PrintFrame(options, scenario, game.world, record, number, out);
            }
            // What a frame left in the log has been taken: a long run keeps only its output.
            game.world.ClearLog();
        });
        drawFailure = sim::CheckForcedDraws(scenario, game.world);
        if (!options.record.empty()) {
            // As the game unloads the plugin: the recording is finished.
            game.Detach();
            recordingBytes = game.world.recordingFiles.empty() ? std::string()
                                                               : game.world.recordingFiles.front();
        }
    }
    out.flush();
    if (!options.record.empty()) {
        std::ofstream recordingFile(options.record, std::ios::binary | std::ios::trunc);
        recordingFile << recordingBytes;
        recordingFile.close();
        if (!recordingFile) {
            std::cerr << "brimmaloch-sim: --record " << options.record << ": cannot be written\n";
            return kExitUnusable;
        }
    }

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

// Plays the plugin against a recording made in the game. Exit 1 at the first call, reading or
// frame end that differs from the recording; 2 for a file that is no sound recording.
int Replay(const std::string& path, const RunOptions& options) {
    int frameCount = 0;
    std::optional<std::string> cutShort;
    try {
        // Read through once first: a damaged chunk is refused before anything plays.
        sim::RecordingReader check = sim::OpenRecording(path);
        sim::RecordedFrame frame;
        while (check.NextFrame(frame)) {
            ++frameCount;
        }
        if (check.CutShort()) {
            cutShort = check.CutShortWarning();
        }
    } catch (const sim::RecordingError& error) {
        std::cerr << "brimmaloch-sim: " << error.what() << '\n';
        return kExitUnusable;
    }
    if (cutShort) {
        std::cerr << "brimmaloch-sim: warning: " << *cutShort << '\n';
    }
    if (options.frames && options.frames->first > frameCount) {
        std::cerr << "brimmaloch-sim: --frames " << options.frames->first << "-"
                  << options.frames->second << ": the recording ends at frame " << frameCount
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
    // The transcript and the timeline tell the replay as a scenario would: the recording's import
    // names what the game answered, frame by frame, and keeps the world in view in step.
    sim::Scenario scenario;
    {
        sim::RecordingReader reader = sim::OpenRecording(path);
        scenario = sim::ParseScenario(sim::ImportRecording(reader).scenario.dump(), path);
    }
    std::ostream out(std::cout.rdbuf());
    sim::RunRecord record;
    sim::TimelineRecord timeline;
    std::optional<sim::ReplayDivergence> divergence;
    {
        sim::RecordingReader reader = sim::OpenRecording(path);
        sim::SimulatorOptions simulatorOptions;
        simulatorOptions.echoTrace =
            options.output == Output::Trace && !options.frames ? &out : nullptr;
        sim::Simulator game(simulatorOptions);
        game.world.recordCalls = options.output == Output::Calls;
        sim::Replayer replayer(reader, game);
        sim::ApplyScenarioStart(scenario, game.world);
        for (;;) {
            // Only the world in view: the recording answers every call.
            sim::ApplyScenarioFrame(scenario, game.world);
            if (!replayer.RunFrame() && !replayer.Divergence()) {
                break;
            }
            const int number = replayer.FrameNumber();
            record.Take(game.world, number);
            if (!options.timeline.empty()) {
                sim::TakeTimelineFrame(timeline, scenario, game.world, number);
            }
            if (Shown(options, number)) {
                PrintFrame(options, scenario, game.world, record, number, out);
            }
            game.world.ClearLog();
            if (replayer.Divergence()) {
                break;
            }
        }
        divergence = replayer.Divergence();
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
    if (divergence) {
        std::cerr << "brimmaloch-sim: the plugin left the recording\n"
                  << divergence->message << '\n';
        return kExitFailed;
    }
    return 0;
}

// Writes a recording out as a scenario file; says on standard error what a scenario cannot hold.
int Import(const std::string& path, const std::string& output) {
    std::error_code error;
    if (std::filesystem::exists(output, error) &&
        std::filesystem::equivalent(output, path, error)) {
        std::cerr << "brimmaloch-sim: -o " << output << ": that is the recording itself\n";
        return kExitUnusable;
    }
    sim::ImportedScenario imported;
    try {
        sim::RecordingReader reader = sim::OpenRecording(path);
        imported = sim::ImportRecording(reader);
        if (reader.CutShort()) {
            std::cerr << "brimmaloch-sim: warning: " << reader.CutShortWarning() << '\n';
        }
    } catch (const sim::RecordingError& failure) {
        std::cerr << "brimmaloch-sim: " << failure.what() << '\n';
        return kExitUnusable;
    }
    for (const std::string& note : imported.notes) {
        std::cerr << "brimmaloch-sim: import: " << note << '\n';
    }
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << imported.scenario.dump(2) << '\n';
    file.close();
    if (!file) {
        std::cerr << "brimmaloch-sim: -o " << output << ": cannot be written\n";
        return kExitUnusable;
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
    std::string recordPath;
    run->add_option("--record", recordPath,
                    "Also record the run into FILE.bmrec, as the plugin records a game session "
                    "(for replay and import)");

    CLI::App* replay = app.add_subcommand(
        "replay",
        "Play the plugin against a recording made in the game (.bmrec): every call "
        "must be the recorded one, and gets the game's recorded answer");
    std::string recordingPath;
    bool replayCalls = false;
    bool replayTranscript = false;
    std::string replayFramesText;
    std::string replayTimelinePath;
    replay->add_option("FILE", recordingPath, "The recording (Brimmaloch-recordings/*.bmrec)")
        ->required();
    CLI::Option* replayCallsOption = replay->add_flag(
        "--calls", replayCalls, "Also print every native call, host request and random draw");
    replay->add_flag("--transcript", replayTranscript, "Print a readable account instead")
        ->excludes(replayCallsOption);
    CLI::Option* replayFramesOption = replay->add_option(
        "--frames", replayFramesText, "Print frames FIRST-LAST only (every frame still replays)");
    replay->add_option("--timeline", replayTimelinePath,
                       "Also draw the replay as a timeline picture into FILE.svg (SVG 1.1)");

    CLI::App* import = app.add_subcommand(
        "import", "Write a recording made in the game out as a scenario file that run plays");
    std::string importPath;
    std::string importOutput;
    import->add_option("FILE", importPath, "The recording (.bmrec)")->required();
    import->add_option("-o,--output", importOutput, "The scenario file to write (JSON)")
        ->required();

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
        options.record = recordPath;
        if (!options.record.empty() && std::filesystem::exists(options.record) &&
            std::filesystem::equivalent(options.record, path)) {
            std::cerr << "brimmaloch-sim: --record " << options.record
                      << ": that is the scenario itself\n";
            return kExitUnusable;
        }
        return Run(path, options);
    }
    if (import->parsed()) {
        return Import(importPath, importOutput);
    }
    if (replay->parsed()) {
        RunOptions options;
        options.output = replayCalls        ? Output::Calls
                         : replayTranscript ? Output::Transcript
                                            : Output::Trace;
        if (replayFramesOption->count() > 0) {
            options.frames = ParseFrames(replayFramesText);
            if (!options.frames) {
                std::cerr << "brimmaloch-sim: --frames \"" << replayFramesText
                          << "\": give FIRST-LAST, two frame numbers from 1 with FIRST at most "
                             "LAST, e.g. --frames 100-200\n";
                return kExitUnusable;
            }
        }
        options.timeline = replayTimelinePath;
        return Replay(recordingPath, options);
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
