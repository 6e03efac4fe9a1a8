// brimmaloch-sim: plays scenario files and game recordings on the simulated game, and lists the
// catalogue.
//
//   brimmaloch-sim run SCENARIO [--calls | --transcript] [--seed N] [--frames FIRST-LAST]
//                               [--timeline FILE.svg] [--ini FILE] [--log FILE]
//                               [--record FILE.bmrec]
//   brimmaloch-sim replay RECORDING [--calls | --transcript] [--frames FIRST-LAST]
//                                   [--timeline FILE.svg]
//   brimmaloch-sim import RECORDING -o SCENARIO.json
//   brimmaloch-sim catalogue            (or brimmaloch-sim --catalogue)
//
// Exit codes: 0 all expectations hold (a replay followed its recording), 1 an expectation failed,
// a forced draw does not fit the plugin's draws or the replayed plugin left its recording, 2 the
// scenario or recording file or the command line cannot be used, or an output cannot be written
// (every output is then left as it was: command_files.h).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "game/record/recorder.h"
#include "plugin/recorded_session.h"
#include "sim/command/call_listing.h"
#include "sim/command/catalogue_listing.h"
#include "sim/command/command_files.h"
#include "sim/command/command_line.h"
#include "sim/command/timeline.h"
#include "sim/command/transcript.h"
#include "sim/command/visible_text.h"
#include "sim/host/simulator.h"
#include "sim/replay/recording_import.h"
#include "sim/replay/recording_reader.h"
#include "sim/replay/replay.h"
#include "sim/run/replay_run.h"
#include "sim/run/scenario_run.h"
#include "sim/scenario/scenario.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUnusable = 2;

enum class Output { Trace, Calls, Transcript };

// A message on standard error with the tool's prefix: one line, unless it is one of
// `severalLines`. A name in it may hold any character a scenario can write: its control
// characters (in a one-line message a line feed too) are shown, not sent to the terminal.
void Say(const std::string& message, bool severalLines = false) {
    std::cerr << "brimmaloch-sim: " << sim::VisibleText(message, severalLines) << '\n';
}

struct RunOptions {
    Output output = Output::Trace;
    std::optional<uint64_t> seed;
    std::optional<std::pair<int, int>> frames;  // first and last frame printed
    std::string timeline;                       // the SVG file to write, or ""
    std::string ini;                            // Brimmaloch.ini for the plugin, or ""
    std::string log;                            // where Brimmaloch.log goes, or ""
    std::string record;                         // the recording to write, or ""
};

// The frames --frames lets through.
bool Shown(const RunOptions& options, int number) {
    return !options.frames || (number >= options.frames->first && number <= options.frames->second);
}

// What the run prints as it goes, in its output mode; nothing when the plain trace goes out
// whole, as the plugin prints it (the simulator's trace sink).
std::optional<sim::FrameObserver> OutputOf(const RunOptions& options, const sim::Scenario& scenario,
                                           const Settings& settings, sim::World& world,
                                           std::ostream& out) {
    switch (options.output) {
        case Output::Calls:
            return sim::CallListing(world, options.frames, out);
        case Output::Transcript:
            // The plugin's doings are followed through every frame, shown or not.
            return [&options, &scenario, &out,
                    reading = sim::PluginReading(settings)](const sim::PlayedFrame& frame) mutable {
                const sim::PluginFrame plugin = reading.Follow(scenario, frame.world, frame.number);
                if (!Shown(options, frame.number)) {
                    return;
                }
                for (const std::optional<std::string>& line :
                     {sim::TranscriptLine(scenario, frame.number, frame.world, frame.output,
                                          plugin),
                      sim::TranscriptDrawsLine(frame.world, frame.number)}) {
                    if (line) {
                        out << *line << '\n';
                    }
                }
            };
        case Output::Trace:
            break;
    }
    if (!options.frames) {
        return std::nullopt;
    }
    return [&options, &out](const sim::PlayedFrame& frame) {
        if (Shown(options, frame.number)) {
            for (const std::string& line : frame.output.trace) {
                out << line << '\n';
            }
        }
    };
}

// Why the command cannot go on with its files, said on standard error, if it cannot.
bool Refused(const std::vector<sim::CommandFile>& files) {
    const std::optional<std::string> refusal = sim::RefuseCommandFiles(files);
    if (refusal) {
        Say(*refusal);
    }
    return refusal.has_value();
}

// Writes the files the command made, all or none; false, and why on standard error, if not.
bool Wrote(const std::vector<sim::FileContents>& contents) {
    const std::optional<std::string> failure = sim::WriteCommandFiles(contents);
    if (failure) {
        Say(*failure);
    }
    return !failure;
}

// The timeline's picture, if one is asked for.
std::string TimelineText(const RunOptions& options, const sim::Scenario& scenario,
                         const sim::TimelineRecord& timeline) {
    return options.timeline.empty() ? std::string() : sim::TimelineSvg(scenario, timeline);
}

// The --ini file's text as the plugin takes it, read no further than one byte past what the
// plugin reads: a longer file is not read at all, and the plugin plays with the settings it has.
std::string SettingsText(const std::string& path) {
    std::ifstream ini(path, std::ios::binary);
    std::string text(kMaxSettingsFileBytes + 1, '\0');
    ini.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(std::max<std::streamsize>(ini.gcount(), 0)));
    return text.size() > kMaxSettingsFileBytes ? std::string() : text;
}

int Run(const std::string& path, const RunOptions& options) {
    const std::vector<sim::CommandFile> files = {
        {"", sim::FileUse::Scenario, path},
        {"--ini", sim::FileUse::Settings, options.ini},
        {"--timeline", sim::FileUse::Written, options.timeline},
        {"--log", sim::FileUse::Written, options.log},
        {"--record", sim::FileUse::Written, options.record}};
    if (Refused(files)) {
        return kExitUnusable;
    }
    sim::Scenario scenario;
    try {
        scenario = sim::LoadScenarioFile(path);
    } catch (const sim::ScenarioError& error) {
        Say(error.what());
        return kExitUnusable;
    }
    for (const std::string& warning : scenario.warnings) {
        Say("warning: " + warning);
    }
    if (options.frames && options.frames->first > scenario.lastFrame) {
        Say("--frames " + std::to_string(options.frames->first) + "-" +
            std::to_string(options.frames->second) + ": the run ends at frame " +
            std::to_string(scenario.lastFrame));
        return kExitUnusable;
    }
    if (!options.ini.empty() && scenario.settings) {
        // Two settings files for one game: the scenario's is what its game held.
        Say("--ini " + options.ini + ": " + scenario.file +
            " gives its own settings; run it without --ini, or take \"settings\" out of it");
        return kExitUnusable;
    }
    std::string iniText;
    if (!options.ini.empty()) {
        iniText = SettingsText(options.ini);
    } else if (scenario.settings) {
        iniText = scenario.settings->text;  // the scenario's own, as its game's folder holds it
    }
    sim::ScenarioRun run = sim::StartRun(std::move(scenario), options.seed);
    if (run.seed.fresh) {
        // A run with fresh entropy, good or bad, can only be looked at again with its seed.
        Say(sim::FreshSeedNotice(run.seed));
    }

    // The simulator takes over std::cout to capture the plugin's trace; our own output goes to
    // the real standard output through this stream.
    std::ostream out(std::cout.rdbuf());
    // The transcript and the timeline read the plugin's doings under the settings it plays with.
    const Settings settings = sim::RunSettings(iniText);
    sim::TimelineRecord timeline(settings);
    std::string log;
    std::string recording;
    {
        sim::SimulatorOptions simulatorOptions;
        simulatorOptions.seed = run.seed.value;
        // The trace goes out as the plugin prints it, unless only some frames are wanted.
        simulatorOptions.echoTrace =
            options.output == Output::Trace && !options.frames ? &out : nullptr;
        simulatorOptions.settingsPath = options.ini;
        sim::Simulator game(simulatorOptions);
        if (!options.record.empty()) {
            // As the plugin records a session in the game with [Record] Enabled = true, from the
            // script's start to the unload; the rest of the settings are the --ini file's.
            RecordFromEveryScriptStart();
        }
        game.world.recordCalls = options.output == Output::Calls;
        std::vector<sim::FrameObserver> observers;
        if (std::optional<sim::FrameObserver> output =
                OutputOf(options, run.scenario, settings, game.world, out)) {
            observers.push_back(std::move(*output));
        }
        if (!options.timeline.empty()) {
            observers.push_back([&timeline, &run](const sim::PlayedFrame& frame) {
                sim::TakeTimelineFrame(timeline, run.scenario, frame.world, frame.number);
            });
        }
        run.putStartState = StartRecordedSession;
        sim::PlayRun(run, game.Core(), observers);
        // The game unloads the library at its end: the log's last line.
        game.Detach();
        for (const std::string& line : game.PluginLog()) {
            log += line + '\n';
        }
        if (!options.record.empty()) {
            const std::vector<std::string>& recordings = game.Folder().recordings;
            if (recordings.empty() || recordings.front().empty()) {
                // The plugin says why in its log (--log).
                Say("--record " + options.record + ": the plugin recorded nothing");
                return kExitUnusable;
            }
            recording = recordings.front();
        }
    }
    out.flush();

    if (!Wrote({{files[2], TimelineText(options, run.scenario, timeline)},
                {files[3], log},
                {files[4], recording}})) {
        return kExitUnusable;
    }
    if (const std::optional<sim::RunFailure> failure = sim::Failure(run)) {
        Say(failure->headline + '\n' + failure->detail, true);
        return kExitFailed;
    }
    return 0;
}

// Plays the plugin against a recording made in the game. Exit 1 at the first call, reading or
// frame end that differs from the recording; 2 for a file that is no sound recording.
int Replay(const std::string& path, const RunOptions& options) {
    const std::vector<sim::CommandFile> files = {
        {"", sim::FileUse::Recording, path},
        {"--timeline", sim::FileUse::Written, options.timeline}};
    if (Refused(files)) {
        return kExitUnusable;
    }
    std::optional<sim::RecordingReader> reader;
    // The transcript and the timeline tell the replay as a scenario would: the recording's import
    // names what the game answered, frame by frame, and keeps the world in view in step.
    const bool described = options.output == Output::Transcript || !options.timeline.empty();
    sim::Scenario scenario;
    Settings settings;
    try {
        reader.emplace(sim::OpenRecording(path));
        // Read through first: a damaged chunk is refused before anything plays.
        sim::RecordingReader check = *reader;
        settings = sim::RecordedSettings(check.Start());
        if (described) {
            // The recording's import names what the game answered, frame by frame, read from a
            // copy of the reader so that the replay reads the file from its start.
            scenario = sim::ImportRecording(check).scenario;
        }
        while (check.SkipFrame()) {
        }
        if (options.frames && options.frames->first > check.LastWholeFrame()) {
            Say("--frames " + std::to_string(options.frames->first) + "-" +
                std::to_string(options.frames->second) + ": the recording ends at frame " +
                std::to_string(check.LastWholeFrame()));
            return kExitUnusable;
        }
        if (check.CutShort()) {
            Say("warning: " + check.CutShortWarning());
        }
    } catch (const sim::RecordingError& error) {
        Say(error.what());
        return kExitUnusable;
    }
    if (const std::optional<std::string> warning = sim::PluginVersionWarning(*reader)) {
        Say("warning: " + *warning);
    }
    std::ostream out(std::cout.rdbuf());
    sim::TimelineRecord timeline(settings);
    std::optional<sim::ReplayDivergence> divergence;
    {
        sim::SimulatorOptions simulatorOptions;
        simulatorOptions.echoTrace =
            options.output == Output::Trace && !options.frames ? &out : nullptr;
        sim::Simulator game(simulatorOptions);
        game.world.recordCalls = options.output == Output::Calls;
        std::vector<sim::FrameObserver> observers;
        if (std::optional<sim::FrameObserver> output =
                OutputOf(options, scenario, settings, game.world, out)) {
            observers.push_back(std::move(*output));
        }
        if (!options.timeline.empty()) {
            observers.push_back([&timeline, &scenario](const sim::PlayedFrame& frame) {
                sim::TakeTimelineFrame(timeline, scenario, frame.world, frame.number);
            });
        }
        try {
            divergence =
                sim::PlayReplay(*reader, game.Core(), described ? &scenario : nullptr, observers);
        } catch (const sim::RecordingError& error) {
            // A frame sound by its checksum whose contents are not: seen only as it plays.
            out.flush();
            Say(error.what());
            return kExitUnusable;
        }
    }
    out.flush();
    if (!Wrote({{files[1], TimelineText(options, scenario, timeline)}})) {
        return kExitUnusable;
    }
    if (divergence) {
        Say("the plugin left the recording\n" + divergence->message, true);
        return kExitFailed;
    }
    return 0;
}

// Writes a recording out as a scenario file; says on standard error what a scenario cannot hold.
int Import(const std::string& path, const std::string& output) {
    const std::vector<sim::CommandFile> files = {{"", sim::FileUse::Recording, path},
                                                 {"-o", sim::FileUse::Written, output}};
    if (Refused(files)) {
        return kExitUnusable;
    }
    sim::ImportedScenario imported;
    try {
        sim::RecordingReader reader = sim::OpenRecording(path);
        imported = sim::ImportRecording(reader);
        if (reader.CutShort()) {
            Say("warning: " + reader.CutShortWarning());
        }
    } catch (const sim::RecordingError& failure) {
        Say(failure.what());
        return kExitUnusable;
    }
    for (const std::string& note : imported.notes) {
        Say("import: " + note);
    }
    return Wrote({{files[1], sim::ScenarioJson(imported.scenario)}}) ? 0 : kExitUnusable;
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
        std::string message = CLI::FailureMessage::simple(failed, error);
        // The arguments left over, in the order given (the library's own message lists them
        // backwards).
        const std::vector<std::string> extras = failed->remaining(true);
        if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !extras.empty()) {
            message = extras.size() > 1 ? "The following arguments were not expected:"
                                        : "The following argument was not expected:";
            for (const std::string& extra : extras) {
                message += " " + extra;
            }
            message += "\nRun with --help for more information.\n";
        }
        return "brimmaloch-sim: " + sim::VisibleText(message, true);
    });
    bool catalogueFlag = false;
    CLI::Option* catalogueOption = app.add_flag("--catalogue", catalogueFlag,
                                                "Print every catalogue entry, as `catalogue` does");

    CLI::App* run = app.add_subcommand(
        "run", "Play a scenario file: print the plugin's trace, check the file's expectations");
    std::string path;
    bool calls = false;
    bool transcript = false;
    std::optional<uint64_t> seed;
    std::string framesText;
    std::string timelinePath;
    run->add_option("SCENARIO", path, "The scenario file (JSON)")
        ->required()
        ->check(sim::FileNameRule("run", "the scenario file to play",
                                  "brimmaloch-sim run scenarios/ride.json"));
    CLI::Option* callsOption =
        run->add_flag("--calls", calls,
                      "Also print every native call with decoded arguments and result, and the "
                      "host requests, each line marked with its frame");
    run->add_flag("--transcript", transcript,
                  "Print a readable account instead: per frame what happened and what was said")
        ->excludes(callsOption);
    run->add_option(
           "--seed", seed,
           "Seed every random draw: a whole number from 0 to 9223372036854775807, as the file's "
           "\"seed\" takes (default: the file's seed, else fresh entropy, printed on standard "
           "error)")
        ->type_name("TEXT")  // as the help and CLI11's own messages have always named it
        ->check(sim::SeedRule());
    CLI::Option* framesOption = run->add_option("--frames", framesText,
                                                "Print the trace, calls or transcript of frames "
                                                "FIRST-LAST only (every frame still runs, "
                                                "and every expectation is checked)")
                                    ->check(sim::FramesRule());
    run->add_option(
           "--timeline", timelinePath,
           "Also draw the run as a timeline picture into FILE.svg (SVG 1.1); not the scenario file")
        ->check(sim::FileNameRule("--timeline", "the SVG file to write", "--timeline run.svg"));
    run->excludes(catalogueOption);
    std::string iniPath;
    std::string logPath;
    run->add_option("--ini", iniPath,
                    "Play the scenario under this Brimmaloch.ini, as if it lay beside the .asi "
                    "(default: none, the plugin as it is without settings); the scenario's "
                    "keyboard entries reach its toggle and reload keys")
        ->check(
            sim::FileNameRule("--ini", "the settings file to play under", "--ini Brimmaloch.ini"));
    run->add_option("--log", logPath,
                    "Write the plugin's Brimmaloch.log of the run into FILE: the settings read, "
                    "their problems, each toggle and reload")
        ->check(sim::FileNameRule("--log", "the file to write the log into", "--log run.log"));

    std::string recordPath;
    run->add_option("--record", recordPath,
                    "Also record the run into FILE.bmrec, as the plugin records a game session "
                    "(for replay and import)")
        ->check(sim::FileNameRule("--record", "the recording to write", "--record run.bmrec"));

    CLI::App* replay = app.add_subcommand(
        "replay",
        "Play the plugin against a recording made in the game (.bmrec): every call must be the "
        "recorded one, and gets the game's recorded answer");
    std::string recordingPath;
    bool replayCalls = false;
    bool replayTranscript = false;
    std::string replayFramesText;
    std::string replayTimelinePath;
    replay->add_option("FILE", recordingPath, "The recording (Brimmaloch-recordings/*.bmrec)")
        ->required()
        ->check(sim::FileNameRule("replay", "the recording to play",
                                  "brimmaloch-sim replay session.bmrec"));
    CLI::Option* replayCallsOption = replay->add_flag(
        "--calls", replayCalls, "Also print every native call, host request and random draw");
    replay->add_flag("--transcript", replayTranscript, "Print a readable account instead")
        ->excludes(replayCallsOption);
    CLI::Option* replayFramesOption =
        replay
            ->add_option("--frames", replayFramesText,
                         "Print frames FIRST-LAST only (every frame still replays)")
            ->check(sim::FramesRule());
    replay
        ->add_option("--timeline", replayTimelinePath,
                     "Also draw the replay as a timeline picture into FILE.svg (SVG 1.1)")
        ->check(sim::FileNameRule("--timeline", "the SVG file to write", "--timeline replay.svg"));
    replay->excludes(catalogueOption);

    CLI::App* import = app.add_subcommand(
        "import", "Write a recording made in the game out as a scenario file that run plays");
    std::string importPath;
    std::string importOutput;
    import->add_option("FILE", importPath, "The recording (.bmrec)")
        ->required()
        ->check(sim::FileNameRule("import", "the recording to write out",
                                  "brimmaloch-sim import session.bmrec -o session.json"));
    import->add_option("-o,--output", importOutput, "The scenario file to write (JSON)")
        ->required()
        ->check(sim::FileNameRule("-o", "the scenario file to write", "-o session.json"));
    import->excludes(catalogueOption);

    CLI::App* catalogue = app.add_subcommand(
        "catalogue", "Print every catalogue entry: list, position, line, voice, variations");
    app.require_subcommand(0, 1);

    try {
        app.parse(argc, argv);
    } catch (const sim::RefusedValue& refused) {
        Say(refused.what());
        return kExitUnusable;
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
        options.seed = seed;
        if (framesOption->count() > 0) {
            options.frames = sim::FrameRange(framesText);
        }
        options.timeline = timelinePath;
        options.ini = iniPath;
        options.log = logPath;
        options.record = recordPath;
        return Run(path, options);
    }
    if (replay->parsed()) {
        RunOptions options;
        options.output = replayCalls        ? Output::Calls
                         : replayTranscript ? Output::Transcript
                                            : Output::Trace;
        if (replayFramesOption->count() > 0) {
            options.frames = sim::FrameRange(replayFramesText);
        }
        options.timeline = replayTimelinePath;
        return Replay(recordingPath, options);
    }
    if (import->parsed()) {
        return Import(importPath, importOutput);
    }
    std::cerr << "brimmaloch-sim: give a command: run, replay, import or catalogue\n" << app.help();
    return kExitUnusable;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const int code = RunCommand(argc, argv);
        // Whatever went out on standard output (the catalogue, the help, the trace) must have
        // gone out whole; run and replay have said so already if it did not.
        std::cout.flush();
        const bool whole = std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && std::cout;
        if (!whole && code != kExitUnusable) {
            Say(std::string("standard output: cannot be written: ") + std::strerror(errno));
            return kExitUnusable;
        }
        return code;
    } catch (const std::exception& error) {
        Say(error.what());
    } catch (...) {
        std::cerr << "brimmaloch-sim: unexpected error\n";
    }
    return kExitUnusable;
}
