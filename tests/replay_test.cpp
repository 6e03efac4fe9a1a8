// A session recorded in the simulated game replays: the plugin makes the same calls, gets the
// same answers and prints the same trace; where it makes another call, the replay says where, as
// an expectation failure does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/native_list.h"
#include "game/record/recorder.h"
#include "game/record/recording_writer.h"
#include "plugin/recorded_session.h"
#include "sim/answers/hostile_world.h"
#include "sim/host/script_fiber.h"
#include "sim/host/simulator.h"
#include "sim/replay/recording_import.h"
#include "sim/replay/recording_reader.h"
#include "sim/replay/replay.h"
#include "sim/run/replay_run.h"
#include "sim/run/scenario_run.h"
#include "sim/scenario/scenario.h"
#include "tests/expected_calls.h"

namespace {

struct Played {
    std::vector<std::vector<std::string>> calls;  // per frame
    std::vector<std::vector<std::string>> trace;
    std::vector<std::string> recordings;
    std::vector<int> recordingFrames;  // the game's frame each recording's file was made in
    std::vector<std::string> log;
};

// How a session is played: Brimmaloch.ini at the start, the disk under the recordings, and what
// the player and the game do after some frames (the file edited, a story load that starts the
// script again from the top, room freed on the disk).
struct Session {
    std::optional<std::string> settings;  // none: no Brimmaloch.ini
    sim::RecordingDisk disk;
    std::map<int, std::string> fileAfter;  // Brimmaloch.ini from after this frame on
    std::set<int> storyLoadsAfter;
    std::map<int, std::size_t> roomAfter;
};

Played PlaySession(const sim::Scenario& scenario, const Session& session) {
    Played played;
    sim::ScenarioRun run = sim::StartRun(scenario, 1);
    sim::SimulatorOptions options;
    options.settingsText = session.settings;
    options.recordingDisk = session.disk;
    sim::Simulator game(options);
    sim::PlayRun(run, game.Core(), {[&](const sim::PlayedFrame& frame) {
                     played.calls.push_back(frame.world.CallsOfFrame(frame.number));
                     played.trace.push_back(frame.output.trace);
                     while (played.recordingFrames.size() < game.Folder().recordings.size()) {
                         played.recordingFrames.push_back(frame.number);
                     }
                     const auto file = session.fileAfter.find(frame.number);
                     if (file != session.fileAfter.end()) {
                         game.world.state.settingsFile =
                             sim::SettingsFile{SettingsFileRead::Read, file->second};
                     }
                     const auto room = session.roomAfter.find(frame.number);
                     if (room != session.roomAfter.end()) {
                         game.Folder().disk.room = room->second;
                     }
                     if (session.storyLoadsAfter.count(frame.number) != 0) {
                         game.Core().RestartScript();
                     }
                 }});
    game.Detach();
    played.recordings = game.Folder().recordings;
    played.log = game.PluginLog();
    return played;
}

Played PlayRecorded(const std::string& scenarioFile, bool record) {
    Session session;
    if (record) {
        session.settings = "[Record]\nEnabled = true\n";
    }
    return PlaySession(
        sim::LoadScenarioFile(std::string(BRIMMALOCH_SCENARIO_DIR) + "/" + scenarioFile), session);
}

Played Replay(const std::string& recording, std::optional<sim::ReplayDivergence>& divergence) {
    sim::RecordingReader reader(recording, "session.bmrec");
    Played played;
    sim::Simulator game;
    divergence = sim::PlayReplay(reader, game.Core(), nullptr, {[&](const sim::PlayedFrame& frame) {
                                     played.calls.push_back(frame.world.CallsOfFrame(frame.number));
                                     played.trace.push_back(frame.output.trace);
                                 }});
    return played;
}

// Each recording of the session replays without leaving it, through every frame it holds, with
// the game's trace and calls from the frame it began in: the calls of that frame from the
// recording's start on (after the record key's title card, shown before it began; from the top,
// the start-up included, where it began at a script's start). Returns the replays.
std::vector<Played> ExpectEachRecordingReplays(const Played& played) {
    std::vector<Played> replays;
    EXPECT_EQ(played.recordingFrames.size(), played.recordings.size());
    for (std::size_t index = 0; index < played.recordings.size(); ++index) {
        SCOPED_TRACE("recording " + std::to_string(index + 1));
        sim::RecordingReader reader(played.recordings[index], "session.bmrec");
        const bool byKey = reader.Start().startedByKey;
        sim::RecordedFrame frame;
        std::size_t frames = 0;
        while (reader.NextFrame(frame)) {
            ++frames;
        }
        std::optional<sim::ReplayDivergence> divergence;
        replays.push_back(Replay(played.recordings[index], divergence));
        const Played& replayed = replays.back();
        if (divergence) {
            ADD_FAILURE() << divergence->message;
            continue;
        }
        if (frames == 0) {
            ADD_FAILURE() << "a recording with no frame";
            continue;
        }
        const std::size_t first = static_cast<std::size_t>(played.recordingFrames[index] - 1);
        EXPECT_EQ(replayed.trace.size(), frames) << "every frame of the file";
        if (replayed.calls.size() != frames || first + frames > played.calls.size()) {
            ADD_FAILURE() << replayed.calls.size() << " frames replayed from frame " << first + 1;
            continue;
        }
        EXPECT_EQ(replayed.trace,
                  std::vector<std::vector<std::string>>(
                      played.trace.begin() + static_cast<std::ptrdiff_t>(first),
                      played.trace.begin() + static_cast<std::ptrdiff_t>(first + frames)));
        std::vector<std::string> firstFrame = played.calls[first];
        const std::size_t before =
            firstFrame.size() - std::min(firstFrame.size(), replayed.calls[0].size());
        if (byKey) {
            // What told the start (the key's two texts, or the combination's calls) and the card.
            const auto card = std::find_if(
                firstFrame.begin(), firstFrame.end(),
                [](const std::string& call) { return call.rfind("ShowTitleCard(", 0) == 0; });
            if (card == firstFrame.end()) {
                ADD_FAILURE() << "no record start's card in the recording's first frame";
            } else {
                EXPECT_EQ(before, static_cast<std::size_t>(card - firstFrame.begin()) + 1)
                    << "the record start's card comes just before the recording";
            }
        } else {
            EXPECT_EQ(before, 0U) << "from the top of the frame";
            EXPECT_TRUE(!replayed.calls[0].empty() &&
                        replayed.calls[0].front().rfind(expected::StartupOpening(), 0) == 0)
                << "the start-up";
        }
        firstFrame.erase(firstFrame.begin(),
                         firstFrame.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(replayed.calls[0], firstFrame);
        EXPECT_EQ(
            std::vector<std::vector<std::string>>(replayed.calls.begin() + 1, replayed.calls.end()),
            std::vector<std::vector<std::string>>(
                played.calls.begin() + static_cast<std::ptrdiff_t>(first + 1),
                played.calls.begin() + static_cast<std::ptrdiff_t>(first + frames)));
    }
    return replays;
}

class ReplayTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ReplayTest, ARecordedScenarioReplaysWithTheSameCallsAndTrace) {
    const Played unrecorded = PlayRecorded(GetParam(), false);
    const Played recorded = PlayRecorded(GetParam(), true);
    EXPECT_TRUE(unrecorded.recordings.empty());
    // Recording only watches.
    EXPECT_EQ(recorded.calls, unrecorded.calls);
    EXPECT_EQ(recorded.trace, unrecorded.trace);
    ASSERT_EQ(recorded.recordings.size(), 1U);
    EXPECT_EQ(recorded.recordingFrames, std::vector<int>{1});
    ExpectEachRecordingReplays(recorded);
}

INSTANTIATE_TEST_SUITE_P(BundledScenarios, ReplayTest,
                         ::testing::Values("camp.json", "lock_on.json", "market_day.json",
                                           "ride.json", "showcase.json"));

// A session recorded with recording on against a hostile game of `seed`, for `frames` frames:
// the recording's bytes ("" when it made none), and each frame's trace into `trace`.
std::string RecordHostileGame(uint64_t seed, int frames, const sim::HostileOptions& hostileOptions,
                              std::vector<std::vector<std::string>>* trace = nullptr) {
    sim::SimulatorOptions options;
    options.settingsText = "[Record]\nEnabled = true\n";
    sim::Simulator game(options);
    sim::HostileChoices choices(seed);
    sim::HostileWorld hostile(choices, hostileOptions);
    const sim::AnswersInPlace hostileGame(game.Core(), hostile);
    sim::RunRecord record;
    sim::PlayFrames(
        game.Core(),
        {[frames](int number) { return number <= frames; }, [](int /*number*/) { return true; }},
        record, {[trace](const sim::PlayedFrame& frame) {
            if (trace != nullptr) {
                trace->push_back(frame.output.trace);
            }
        }});
    game.Detach();
    return game.Folder().recordings.size() == 1 ? game.Folder().recordings[0] : std::string();
}

// A game that answers anything (NaN and infinite speeds, clocks past 23:59, handles of -1 and the
// 32-bit extremes, yes-or-no answers of 2, a dirty high half in every slot): sessions recorded
// against it replay call for call, with the same trace, frame by frame.
TEST(HostileReplayTest, SessionsRecordedFromHostileGamesReplayCallForCall) {
    constexpr int kFrames = 600;
    for (const uint64_t seed : {1U, 7U, 20240531U, 99991U}) {
        SCOPED_TRACE(seed);
        std::vector<std::vector<std::string>> played;
        const std::string recording = RecordHostileGame(seed, kFrames, {}, &played);
        ASSERT_FALSE(recording.empty());
        std::optional<sim::ReplayDivergence> divergence;
        const Played replayed = Replay(recording, divergence);
        ASSERT_FALSE(divergence) << divergence->message;
        std::size_t lines = 0;
        for (const std::vector<std::string>& frame : played) {
            lines += frame.size();
        }
        EXPECT_GT(lines, std::size_t{kFrames}) << "the hostile game made the plugin speak";
        ASSERT_EQ(replayed.trace.size(), played.size());
        for (std::size_t frame = 0; frame < played.size(); ++frame) {
            ASSERT_EQ(replayed.trace[frame], played[frame]) << "frame " << frame + 1;
        }
    }
}

// The spoken-line calls of a run, frame by frame (line, voice, variation and listener are the
// call's arguments).
std::vector<std::string> SpokenLines(const std::vector<std::vector<std::string>>& calls) {
    std::vector<std::string> lines;
    for (std::size_t frame = 0; frame < calls.size(); ++frame) {
        for (const std::string& call : calls[frame]) {
            if (call.find("PlayAmbientSpeech(") != std::string::npos) {
                lines.push_back(std::to_string(frame + 1) + " " + call);
            }
        }
    }
    return lines;
}

// The horse's calls of a run, with their arguments: which mount was asked, and its speed.
std::vector<std::string> HorseCalls(const std::vector<std::vector<std::string>>& calls) {
    std::vector<std::string> horse;
    for (std::size_t frame = 0; frame < calls.size(); ++frame) {
        for (const std::string& call : calls[frame]) {
            if (call.rfind("GetMountOf(", 0) == 0 || call.rfind("GetEntitySpeed(", 0) == 0) {
                horse.push_back(std::to_string(frame + 1) + " " + call.substr(0, call.find(')')));
            }
        }
    }
    return horse;
}

// The hostile game's ways that keep to the game's, by bit: 1 its handles, 2 its name hashes, 4
// steady frames, and 8 (unlike the game) events of an empty slot's handle 0.
sim::HostileOptions HostileWays(int ways) {
    sim::HostileOptions options;
    options.gameHandles = (ways & 1) != 0;
    options.gameNames = (ways & 2) != 0;
    options.steadyFrames = (ways & 4) != 0;
    options.eventsOfEmptySlots = (ways & 8) != 0;
    return options;
}

// A recording imported as a scenario, and the scenario run without settings: what the import
// named, a line each, and the run's calls, frame by frame.
struct ImportedRun {
    std::string notes;
    std::vector<std::vector<std::string>> calls;
};

ImportedRun ImportAndRun(const std::string& recording) {
    sim::RecordingReader reader(recording, "session.bmrec");
    const sim::ImportedScenario imported = sim::ImportRecording(reader);
    ImportedRun result;
    for (const std::string& note : imported.notes) {
        result.notes += note + "\n";
    }
    sim::ScenarioRun run = sim::StartRun(imported.scenario, std::nullopt);
    sim::Simulator game;
    sim::PlayRun(run, game.Core(), {[&result](const sim::PlayedFrame& frame) {
                     result.calls.push_back(frame.world.CallsOfFrame(frame.number));
                 }});
    return result;
}

// A hostile game whose handles are the game's (a ped's entity is the ped, one ped per nearby
// slot): its recording imports to a scenario that speaks the game's lines to the same peds. A
// game that also reports events of an empty slot's handle 0, and answers questions of it, is
// what a scenario cannot hold (it has no ped 0): the import names it, and says nothing else. The
// horse is asked alike in both, a mount of 0 while riding included.
TEST(HostileReplayTest, RecordingsFromHostileGamesWithTheGamesHandlesImportAndSpeakTheirLines) {
    constexpr int kFrames = 1500;
    const std::string emptySlotNote =
        "the game answered IsPedOnMount yes of handle 0 (an empty nearby slot's; and maybe other "
        "questions of it); a scenario's handle 0 is no ped, of which every answer is no\n";
    struct Case {
        bool eventsOfEmptySlots;
        std::string notes;  // the import's notes of every seed's recording that differs in lines
    };
    for (const Case& c : {Case{false, ""}, Case{true, emptySlotNote}}) {
        SCOPED_TRACE(c.eventsOfEmptySlots);
        int named = 0;
        for (const uint64_t seed : {1U, 7U, 99991U}) {
            SCOPED_TRACE(seed);
            const std::string recording =
                RecordHostileGame(seed, kFrames, HostileWays(c.eventsOfEmptySlots ? 15 : 7));
            ASSERT_FALSE(recording.empty());
            std::optional<sim::ReplayDivergence> divergence;
            const Played replayed = Replay(recording, divergence);
            ASSERT_FALSE(divergence) << divergence->message;
            const std::vector<std::string> spoken = SpokenLines(replayed.calls);
            EXPECT_GT(spoken.size(), std::size_t{100}) << "the hostile game made the plugin speak";

            const ImportedRun imported = ImportAndRun(recording);
            EXPECT_EQ(HorseCalls(imported.calls), HorseCalls(replayed.calls));
            if (!imported.notes.empty()) {
                ++named;
                EXPECT_EQ(imported.notes, c.notes);
                continue;
            }
            // Named nothing: it held everything, and speaks the game's lines.
            const std::vector<std::string> importedSpoken = SpokenLines(imported.calls);
            for (std::size_t line = 0; line < std::min(spoken.size(), importedSpoken.size());
                 ++line) {
                ASSERT_EQ(importedSpoken[line], spoken[line]) << "line " << line + 1;
            }
            ASSERT_EQ(importedSpoken.size(), spoken.size());
        }
        EXPECT_EQ(named > 0, !c.notes.empty())
            << named << " imports named what they could not hold";
    }
}

// Whatever of the game's ways a hostile game keeps or drops, an import that names nothing it
// could not hold speaks the game's lines: nothing is dropped in silence.
TEST(HostileReplayTest, AnImportThatNamesNothingSpeaksTheGamesLinesWhateverTheGameAnswered) {
    constexpr int kFrames = 1000;
    for (int ways = 0; ways < 16; ++ways) {
        const uint64_t seed = 100 + static_cast<uint64_t>(ways);
        SCOPED_TRACE(testing::Message() << "ways " << ways << ", seed " << seed);
        const std::string recording = RecordHostileGame(seed, kFrames, HostileWays(ways));
        ASSERT_FALSE(recording.empty());
        std::optional<sim::ReplayDivergence> divergence;
        const Played replayed = Replay(recording, divergence);
        ASSERT_FALSE(divergence) << divergence->message;
        const std::vector<std::string> spoken = SpokenLines(replayed.calls);
        EXPECT_GT(spoken.size(), std::size_t{50}) << "the hostile game made the plugin speak";
        const ImportedRun imported = ImportAndRun(recording);
        // The game's own ways, kept all three, leave nothing to name.
        if (ways == 7) {
            EXPECT_EQ(imported.notes, "");
        }
        if (imported.notes.empty()) {
            EXPECT_EQ(SpokenLines(imported.calls), spoken);
        }
    }
}

TEST(ReplayDivergenceTest, NamesTheFirstCallThatDiffersFromTheRecording) {
    // A recording whose first call is not the plugin's: the start-up's first text handle.
    recording::RecordingWriter writer;
    ASSERT_TRUE(recording::StartRecording(writer, recording::StartRecord{}));
    recording::BeginCall(writer, 0xFA925AC00EB830B9);
    recording::AddValueArg(writer, 10);
    recording::AddTextArg(writer, "LITERAL_STRING");
    recording::AddTextArg(writer, "Brimmaloch");
    recording::EndCall(writer, 0x77);
    recording::BeginCall(writer, 0xFA925AC00EB830B9);
    recording::AddValueArg(writer, 10);
    recording::AddTextArg(writer, "LITERAL_STRING");
    recording::AddTextArg(writer, "by Someone Else");
    recording::EndCall(writer, 0x78);
    recording::EndFrame(writer);
    recording::StopRecording(writer, recording::EndReason::Unloaded);
    const std::string bytes(reinterpret_cast<const char*>(recording::PendingBytes(writer)),
                            recording::PendingSize(writer));

    std::optional<sim::ReplayDivergence> divergence;
    Replay(bytes, divergence);
    ASSERT_TRUE(divergence);
    EXPECT_EQ(divergence->frame, 1);
    EXPECT_EQ(divergence->message,
              "session.bmrec: frame 1, call 2\n"
              "  expected: MakeVarString(10, \"LITERAL_STRING\", \"by Someone Else\")\n"
              "  actual:   MakeVarString(10, \"LITERAL_STRING\", \"by Quillith\")");
}

// Two blocks that differ only far in, as a ped records' block may, still read apart: up to the
// last byte of the largest block the plugin hands the game (GetNearbyPeds' 320).
TEST(ReplayDivergenceTest, BlocksThatDifferPastTheirStartReadApart) {
    struct Case {
        std::size_t size;
        std::size_t differingByte;
    };
    const uint32_t nearbyBytes = NativeBlockBytes(NativeId::GetNearbyPeds, 1);
    for (const Case& c :
         {Case{128, 124}, Case{nearbyBytes, 300}, Case{nearbyBytes, nearbyBytes - 1}}) {
        SCOPED_TRACE(c.differingByte);
        sim::RecordedCall one;
        one.hash = NativeHash(NativeId::GetNearbyPeds);
        sim::RecordedArg block;
        block.encoding = recording::ArgEncoding::Block;
        block.block.assign(c.size, 0);
        one.args.push_back(block);
        sim::RecordedCall other = one;
        other.args[0].block[c.differingByte] = 7;
        const std::string described = sim::DescribeRecordedCall(other);
        EXPECT_NE(sim::DescribeRecordedCall(one), described);
        EXPECT_EQ(described.find("..."), std::string::npos) << described;
    }
}

constexpr const char* kSimulatedRecording =
    "(simulated game folder)/Brimmaloch-recordings/recording-1.bmrec";

// A disk that fills: at the recording's start no file is left behind; later, or at the unload's
// final write, the file keeps every frame written before and what of the failed write fitted, and
// replays up to there, as many frames as the log says. A
// recordings' folder that takes no new file leaves the game unrecorded. Either way the log says
// so once and the game goes on.
TEST(RecorderTest, ADiskThatCannotTakeTheRecordingStopsItWithALogLineAndTheGameGoesOn) {
    struct Case {
        const char* what;
        sim::RecordingDisk disk;  // while the frames run; the unload finds no room left
        bool fileKept;
        std::string logLine;  // its start; a kept file's line ends with its frames
    };
    const std::string writeFailed = std::string("recording failed: writing ") +
                                    kSimulatedRecording +
                                    " failed (there is not enough space on the disk); it keeps "
                                    "the first ";
    sim::RecordingDisk fullAtTheStart;
    fullAtTheStart.room = 0;
    sim::RecordingDisk fullAfterAFewSeconds;
    fullAfterAFewSeconds.room = 20000;
    sim::RecordingDisk noNewFile;
    noNewFile.refusesNewFiles = true;
    const std::vector<Case> cases = {
        {"full at the start", fullAtTheStart, false,
         std::string("recording failed: nothing can be written to ") + kSimulatedRecording +
             ": there is not enough space on the disk"},
        {"full after a few seconds", fullAfterAFewSeconds, true, writeFailed},
        {"full at the unload", sim::RecordingDisk{}, true, writeFailed},
        {"a folder that takes no new file", noNewFile, false,
         "recording failed: no new file can be made in (simulated game "
         "folder)/Brimmaloch-recordings: access is denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sim::Scenario scenario =
            sim::ParseScenario(R"({"frames": [], "lastFrame": 1000})", "idle.json");
        sim::ScenarioRun run = sim::StartRun(scenario, 1);
        sim::SimulatorOptions options;
        options.settingsText = "[Record]\nEnabled = true\n";
        options.recordingDisk = c.disk;
        auto game = std::make_unique<sim::Simulator>(options);
        std::size_t callsAtTheEnd = 0;
        sim::PlayRun(run, game->Core(), {[&](const sim::PlayedFrame& frame) {
                         if (frame.number == 1000) {
                             callsAtTheEnd = frame.world.CallsOfFrame(frame.number).size();
                         }
                     }});
        EXPECT_EQ(callsAtTheEnd, expected::kIdleFrameCallCount) << "the frames go on as ever";
        EXPECT_EQ(recorderActive, c.fileKept && !c.disk.room.has_value());
        game->Folder().disk.room = 0;
        game->Detach();
        const std::vector<std::string> log = game->PluginLog();
        const auto failures = std::count_if(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("recording failed: ", 0) == 0;
        });
        EXPECT_EQ(failures, 1);
        const auto line = std::find_if(log.begin(), log.end(), [&](const std::string& text) {
            return text.rfind(c.logLine, 0) == 0;
        });
        ASSERT_NE(line, log.end()) << c.logLine;
        if (!c.fileKept) {
            EXPECT_TRUE(game->Folder().recordings.empty()) << "no empty .bmrec";
            continue;
        }
        ASSERT_EQ(game->Folder().recordings.size(), 1U);
        const std::string kept = line->substr(c.logLine.size());
        sim::RecordingReader reader(game->Folder().recordings[0], "full.bmrec");
        sim::RecordedFrame frame;
        while (reader.NextFrame(frame)) {
        }
        EXPECT_EQ(kept, std::to_string(reader.LastWholeFrame()) + " frames");
        EXPECT_GT(reader.LastWholeFrame(), 120) << "a few seconds of frames";
        EXPECT_LT(reader.LastWholeFrame(), 1000) << "the frames since the last write are lost";
        EXPECT_TRUE(reader.CutShort());
        // The disk took part of the failed write: the log counts the frames of it that replay.
        const std::string file = game->Folder().recordings[0];
        game.reset();
        std::optional<sim::ReplayDivergence> divergence;
        const Played replayed = Replay(file, divergence);
        ASSERT_FALSE(divergence) << divergence->message;
        EXPECT_EQ(kept, std::to_string(replayed.trace.size()) + " frames");
    }
}

// A disk that stalls for seconds at every write holds the game back: the plugin's clock jumps, so
// the sprints five and ten seconds of frames apart each find the 16-second cool-down over. The
// recording keeps the readings the plugin saw, and the session replays call for call with the
// stalled game's lines.
TEST(RecorderTest, ARecordingOnAStallingDiskReplaysAsTheStalledGamePlayed) {
    const sim::Scenario scenario = sim::ParseScenario(R"({"lastFrame": 600, "frames": [
  {"frame": 1, "state": {"riding": true, "mountSpeed": 12}},
  {"frame": 2, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}},
  {"frame": 300, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}},
  {"frame": 590, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}}]})",
                                                      "stalled.json");
    Session session;
    session.settings = "[Record]\nEnabled = true\n";
    session.disk.stallNanos = 4'000'000'000;
    const Played played = PlaySession(scenario, session);
    ASSERT_EQ(played.recordings.size(), 1U);
    std::size_t spoken = 0;
    for (const std::vector<std::string>& frame : played.trace) {
        spoken += static_cast<std::size_t>(std::count_if(
            frame.begin(), frame.end(),
            [](const std::string& line) { return line.rfind("VoiceLine ", 0) == 0; }));
    }
    EXPECT_EQ(spoken, 3U) << "each sprint spoke: the stalls ran the clock past the cool-down";
    ExpectEachRecordingReplays(played);
}

// The host's CTRL+R unloads the library and loads it again in the same game: the first load's
// recording is closed whole at its unload, and the new load, recording from its script's start,
// makes a file of its own. Each replays to its end.
TEST(RecorderTest, TheHostsReloadClosesOneRecordingAndTheNewLoadMakesAnother) {
    std::vector<std::string> recordings;
    {
        sim::SimulatorOptions options;
        options.settingsText = "[Record]\nEnabled = true\n";
        sim::Simulator game(options);
        game.RunFrames(30);
        game.ReloadLibrary();
        game.RunFrames(20);
        game.Detach();
        recordings = game.Folder().recordings;
    }
    ASSERT_EQ(recordings.size(), 2U);
    const int frames[] = {30, 20};
    for (std::size_t index = 0; index < recordings.size(); ++index) {
        SCOPED_TRACE(index);
        sim::RecordingReader reader(recordings[index], "load.bmrec");
        sim::RecordedFrame frame;
        while (reader.NextFrame(frame)) {
        }
        EXPECT_EQ(reader.LastWholeFrame(), frames[index]);
        EXPECT_FALSE(reader.CutShort());
        EXPECT_EQ(reader.End(), recording::EndReason::Unloaded);
        std::optional<sim::ReplayDivergence> divergence;
        const Played replayed = Replay(recordings[index], divergence);
        EXPECT_FALSE(divergence) << divergence->message;
        EXPECT_EQ(replayed.trace.size(), static_cast<std::size_t>(frames[index]));
    }
}

// The record key starts a recording at frame 5 and stops it at frame 25: the cards say so, and
// the log names the file and the frames it keeps, which are the ones the file holds.
TEST(RecorderTest, TheRecordKeyStopsARecordingWithACardAndTheFramesItKept) {
    const sim::Scenario scenario = sim::ParseScenario(R"({
      "frames": [
        {"frame": 5, "inputs": {"keys": [{"key": 119}, {"key": 119, "up": true}]}},
        {"frame": 25, "inputs": {"keys": [{"key": 119}, {"key": 119, "up": true}]}}
      ],
      "lastFrame": 30
    })",
                                                      "record_twice.json");
    sim::ScenarioRun run = sim::StartRun(scenario, 1);
    sim::SimulatorOptions options;
    options.settingsText = "[Record]\nRecordKey = F8\n";
    sim::Simulator game(options);
    std::vector<std::string> cards;
    sim::PlayRun(run, game.Core(), {[&](const sim::PlayedFrame& frame) {
                     for (const std::string& call : frame.world.CallsOfFrame(frame.number)) {
                         if (call.find("\"LITERAL_STRING\", \"recording") != std::string::npos) {
                             cards.push_back(std::to_string(frame.number) + ": " + call);
                         }
                     }
                 }});
    game.Detach();
    EXPECT_EQ(cards.size(), 2U);
    ASSERT_GE(cards.size(), 2U);
    EXPECT_EQ(cards[0].rfind("5: ", 0), 0U) << cards[0];
    EXPECT_NE(cards[0].find("\"recording\")"), std::string::npos) << cards[0];
    EXPECT_EQ(cards[1].rfind("25: ", 0), 0U) << cards[1];
    EXPECT_NE(cards[1].find("\"recording stopped\")"), std::string::npos) << cards[1];
    const std::vector<std::string> log = game.PluginLog();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         std::string("record key: recording stopped: ") + kSimulatedRecording +
                             " keeps 20 frames"),
              1);
    ASSERT_EQ(game.Folder().recordings.size(), 1U);
    sim::RecordingReader reader(game.Folder().recordings[0], "keyed.bmrec");
    sim::RecordedFrame frame;
    int frames = 0;
    while (reader.NextFrame(frame)) {
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(reader.End(), recording::EndReason::Stopped);
}

// Recording runs from the script's start; the host starts the script again (a story load). The
// same file goes on, with the script's start marked where the settings are read again, and the
// log names the file once at its start and once at the story load.
TEST(RecorderTest, AStoryLoadGoesOnInTheSameFileWithTheScriptsStartMarked) {
    sim::SimulatorOptions options;
    options.settingsText = "[Record]\nEnabled = true\n";
    sim::Simulator game(options);
    game.RunFrames(3);
    game.world.BeginFrame();
    sim::ScriptFiber restart(game.RegisteredScript());
    restart.Resume();
    game.world.EndFrame();
    game.Detach();
    const std::vector<std::string> log = game.PluginLog();
    const auto logged = [&](const std::string& text) {
        return std::count(log.begin(), log.end(), text);
    };
    EXPECT_EQ(logged(std::string("recording the session into ") + kSimulatedRecording), 1);
    EXPECT_EQ(logged(std::string("the recording goes on in the same file, ") + kSimulatedRecording),
              1);
    EXPECT_EQ(logged(std::string("recording closed at unload: ") + kSimulatedRecording +
                     " keeps 4 frames"),
              1);
    ASSERT_EQ(game.Folder().recordings.size(), 1U);
    sim::RecordingReader reader(game.Folder().recordings[0], "story.bmrec");
    std::vector<std::vector<recording::FrameOp>> kinds;
    sim::RecordedFrame frame;
    while (reader.NextFrame(frame)) {
        kinds.emplace_back();
        for (const sim::RecordedEvent& event : frame.events) {
            kinds.back().push_back(event.kind);
        }
    }
    EXPECT_FALSE(reader.CutShort());
    ASSERT_EQ(kinds.size(), 4U);
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(
            std::count(kinds[index].begin(), kinds[index].end(), recording::FrameOp::ScriptStart),
            0);
    }
    ASSERT_GE(kinds[3].size(), 3U);
    EXPECT_EQ(kinds[3][0], recording::FrameOp::ScriptStart);
    EXPECT_EQ(kinds[3][1], recording::FrameOp::SettingsFile);
    EXPECT_EQ(kinds[3][2], recording::FrameOp::Call) << "the start-up, again";
}

// Dutch greeted at frame 10 (his first stage), the record key (F8) at frame 40, Dutch greeted
// again at frame 60 (his second), the toggle key (F9) twice while recording, the reload key (F10)
// at frame 80 after greetings were switched off in the file, Dutch greeted at frame 85.
constexpr const char* kRecordKeyScenario = R"({
  "peds": {"101": {"name": "Dutch", "model": "CS_dutch"}},
  "frames": [
    {"frame": 1, "state": {"clock": "20:15", "nearby": ["Dutch"]}},
    {"frame": 10, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}},
    {"frame": 40, "inputs": {"keys": [{"key": 119}, {"key": 119, "up": true}]}},
    {"frame": 60, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}},
    {"frame": 70, "inputs": {"keys": [{"key": 120}, {"key": 120, "up": true}]}},
    {"frame": 75, "inputs": {"keys": [{"key": 120}, {"key": 120, "up": true}]}},
    {"frame": 80, "inputs": {"keys": [{"key": 121}, {"key": 121, "up": true}]}},
    {"frame": 85, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}}
  ],
  "lastFrame": 90
})";

TEST(ReplayRecordKeyTest, ARecordingStartedByItsKeyInTheMiddleOfAGameReplaysFromThere) {
    const sim::Scenario scenario = sim::ParseScenario(kRecordKeyScenario, "record_key.json");
    const std::string settings =
        "[General]\nToggleKey = F9\nReloadKey = F10\n[Record]\nRecordKey = F8\n";
    Session session;
    session.settings = settings;
    session.fileAfter[79] = settings + "[Voice]\nGreetings = false\n";
    const Played played = PlaySession(scenario, session);
    EXPECT_EQ(std::count(played.log.begin(), played.log.end(),
                         std::string("recording the session into ") + kSimulatedRecording),
              1);
    ASSERT_EQ(played.recordings.size(), 1U);
    EXPECT_EQ(played.recordingFrames, std::vector<int>{40});
    sim::RecordingReader reader(played.recordings[0], "keyed.bmrec");
    EXPECT_TRUE(reader.Start().startedByKey);
    ASSERT_EQ(reader.Start().peds.size(), 1U);
    EXPECT_EQ(reader.Start().peds[0].ped, 101) << "Dutch's record, from his first greeting";

    // From the key's frame on, after its title card (made before the recording began).
    const std::vector<Played> replays = ExpectEachRecordingReplays(played);
    ASSERT_EQ(replays.size(), 1U);
    const Played& replayed = replays[0];
    EXPECT_EQ(replayed.calls.size(), played.calls.size() - 39);
    // The reload took the changed file: Dutch's last greeting goes unanswered, in the replay too.
    const auto speaks = [](const std::vector<std::string>& trace) {
        return std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
            return line.rfind("VoiceLine ", 0) == 0;
        });
    };
    EXPECT_TRUE(speaks(played.trace[59]));
    EXPECT_FALSE(speaks(played.trace[84]));
    // Dutch's second stage is answered in the replay too, from the recorded record.
    bool greeted = false;
    for (const std::vector<std::string>& trace : replayed.trace) {
        for (const std::string& line : trace) {
            greeted = greeted || line.rfind("VoiceLine GREET_DUTCH", 0) == 0;
        }
    }
    EXPECT_TRUE(greeted);
}

// The game re-creates its script threads after frame 30 (a story load): the host starts the
// plugin's script again from the top, and the recording goes on across it. Dutch is greeted
// before and after, his second stage from the record the restart keeps.
TEST(ReplayRestartTest, AScriptStartedAgainInTheGameStartsAgainInTheReplay) {
    const sim::Scenario scenario = sim::ParseScenario(R"({
      "peds": {"101": {"name": "Dutch", "model": "CS_dutch"}},
      "frames": [
        {"frame": 1, "state": {"clock": "20:15", "nearby": ["Dutch"]}},
        {"frame": 10, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}},
        {"frame": 40, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}}
      ],
      "lastFrame": 50
    })",
                                                      "story_load.json");
    constexpr int kRestartAfter = 30;
    Session session;
    session.settings = "[Record]\nEnabled = true\n";
    session.storyLoadsAfter.insert(kRestartAfter);
    const Played played = PlaySession(scenario, session);
    ASSERT_EQ(played.recordings.size(), 1U);
    // The restarted script begins its frame with the start-up, as at the first frame.
    const std::vector<std::string>& restarted = played.calls[kRestartAfter];
    ASSERT_FALSE(restarted.empty());
    EXPECT_EQ(restarted.front().rfind(expected::StartupOpening(), 0), 0U) << restarted.front();
    sim::RecordingReader reader(played.recordings[0], "story_load.bmrec");
    sim::RecordedFrame frame;
    while (reader.NextFrame(frame) && frame.number <= kRestartAfter) {
    }
    ASSERT_EQ(frame.number, kRestartAfter + 1);
    ASSERT_FALSE(frame.events.empty());
    EXPECT_EQ(frame.events.front().kind, recording::FrameOp::ScriptStart);

    const std::vector<Played> replays = ExpectEachRecordingReplays(played);
    ASSERT_EQ(replays.size(), 1U);
    const Played& replayed = replays[0];
    EXPECT_EQ(replayed.calls.size(), played.calls.size());
    const auto greets = [](const std::vector<std::string>& trace) {
        return std::count_if(trace.begin(), trace.end(), [](const std::string& line) {
            return line.rfind("VoiceLine GREET_DUTCH", 0) == 0;
        });
    };
    EXPECT_EQ(greets(replayed.trace[9]) + greets(replayed.trace[39]), 2);
}

// Before anything records, the player locks on to a stranger and answers him (targetPed is
// set), Dutch is greeted and the stranger greets the player (their per-ped records begin).
// After frame 80 a story load starts the script again in the cases that have one; then Dutch
// and the stranger are met again, their next stages from the records the script kept, each
// line spoken to the last target.
std::string TargetAndGreetingsScenario(const std::string& keyFrames) {
    return R"({
  "peds": {
    "201": {"name": "Stranger", "model": "A_M_M_ValTownfolk_01", "testE33F98BD": 1},
    "101": {"name": "Dutch", "model": "CS_dutch"}
  },
  "frames": [
    {"frame": 1, "state": {"clock": "20:15", "nearby": ["Stranger", "Dutch"],
                           "lockOn": "Stranger"}},
    {"frame": 10, "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_POS"]}},
    {"frame": 20, "state": {"lockOn": null}},
    {"frame": 30, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}},
    {"frame": 40, "inputs": {"events": {"Stranger": ["PedGreetedPlayer"]}}},)" +
           keyFrames + R"(
    {"frame": 90, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}},
    {"frame": 100, "inputs": {"events": {"Stranger": ["PedGreetedPlayer"]}}},
    {"frame": 110, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}}
  ],
  "lastFrame": 120
})";
}

// However a recording began, its replay starts from the state its start holds (the per-ped
// records and targetPed the script keeps across a story load, the frame loop's variables and
// Sadie on or off for the record key) and plays every frame as the game did, the start-up
// included where the game ran it.
TEST(ReplayStartTest, EveryWayARecordingBeginsReplaysCallForCall) {
    struct Case {
        const char* what;
        std::string settings;
        std::string keyFrames;  // frames 44 to 79 of the scenario
        std::map<int, std::string> fileAfter;
        bool storyLoad;  // after frame 80
        bool fullDisk;   // room for the first recording's start and a few frames
        std::vector<int> recordingFrames;
        std::size_t recordsAtStart;  // of a recording begun after the first frame
    };
    const std::string enabled = "[Record]\nEnabled = true\n";
    const std::string keys =
        "[General]\nToggleKey = F9\nReloadKey = F10\n[Record]\nRecordKey = F8\n";
    const auto key = [](int frame, const char* name) {
        return "\n    {\"frame\": " + std::to_string(frame) + ", \"inputs\": {\"keyPresses\": [\"" +
               name + "\"]}},";
    };
    const std::vector<Case> cases = {
        {"the game's first start", enabled, "", {}, false, false, {1}, 0},
        {"the game's first start, then a story load", enabled, "", {}, true, false, {1}, 0},
        {"a story load after the file switched recording on",
         keys,
         "",
         {{45, keys + enabled}},
         true,
         false,
         {81},
         2},
        {"a story load after the reload key read recording on",
         keys,
         key(45, "F10"),
         {{44, keys + enabled}},
         true,
         false,
         {81},
         2},
        {"the record key", keys, key(45, "F8"), {}, false, false, {45}, 2},
        {"the record key, then a story load", keys, key(45, "F8"), {}, true, false, {45}, 2},
        {"the record key with Sadie switched off",
         keys,
         key(44, "F9") + key(46, "F8") + key(60, "F9"),
         {},
         false,
         false,
         {46},
         2},
        {"the record key with Sadie off in the file, switched on",
         keys + "[General]\nEnabled = false\n",
         key(44, "F9") + key(46, "F8"),
         {},
         false,
         false,
         {46},
         0},
        {"a story load after a full disk stopped the first recording",
         enabled,
         "",
         {},
         true,
         true,
         {1, 81},
         2},
        {"the record key after a full disk stopped the first recording",
         keys + enabled,
         key(75, "F8"),
         {},
         false,
         true,
         {1, 75},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        session.settings = c.settings;
        session.fileAfter = c.fileAfter;
        if (c.storyLoad) {
            session.storyLoadsAfter.insert(80);
        }
        if (c.fullDisk) {
            // Not enough for the first second of frames; the player frees the disk after frame
            // 70.
            session.disk.room = 12000;
            session.roomAfter[70] = std::size_t{1} << 30;
        }
        const Played played = PlaySession(
            sim::ParseScenario(TargetAndGreetingsScenario(c.keyFrames), "begins.json"), session);
        ASSERT_EQ(played.recordingFrames, c.recordingFrames);
        for (std::size_t index = 0; index < played.recordings.size(); ++index) {
            const sim::RecordingReader reader(played.recordings[index], "begins.bmrec");
            if (played.recordingFrames[index] > 1) {
                // The case shows the fault only if the start holds what came before: the
                // stranger's and Dutch's records.
                EXPECT_EQ(reader.Start().peds.size(), c.recordsAtStart);
            }
        }
        if (c.fullDisk) {
            sim::RecordingReader reader(played.recordings[0], "full.bmrec");
            sim::RecordedFrame frame;
            while (reader.NextFrame(frame)) {
            }
            EXPECT_TRUE(reader.CutShort()) << "the disk filled";
            EXPECT_GT(reader.LastWholeFrame(), 0);
        }
        // Dutch's second greeting, at frame 90, is answered (in each replay that holds it too).
        EXPECT_TRUE(
            std::any_of(played.trace[89].begin(), played.trace[89].end(),
                        [](const std::string& line) { return line.rfind("VoiceLine ", 0) == 0; }));
        ExpectEachRecordingReplays(played);
    }
}

// A recording keeps which of the plugin's actions the keys pressed; its replay presses the keys
// the settings bind, with their modifiers. The toggle is Ctrl+F9 and the reload plain F9, so a
// replay that dropped Ctrl would reload where the player toggled.
TEST(ReplayRecordKeyTest, RecordedKeysReachThePluginWithTheirModifiers) {
    Session session;
    session.settings =
        "[General]\nToggleKey = Ctrl+F9\nReloadKey = F9\n[Record]\nRecordKey = Shift+Alt+F8\n";
    std::string keyFrames;
    for (const auto& [frame, name] : std::vector<std::pair<int, const char*>>{
             {45, "Shift+Alt+F8"}, {50, "Ctrl+F9"}, {60, "F9"}, {65, "Ctrl+F9"}}) {
        keyFrames += "\n    {\"frame\": " + std::to_string(frame) +
                     ", \"inputs\": {\"keyPresses\": [\"" + name + "\"]}},";
    }
    const Played played = PlaySession(
        sim::ParseScenario(TargetAndGreetingsScenario(keyFrames), "modifiers.json"), session);
    ASSERT_EQ(played.recordingFrames, std::vector<int>{45});
    for (const char* line : {"toggle key: Sadie off", "reload key: reading the settings again",
                             "toggle key: Sadie on"}) {
        EXPECT_EQ(std::count(played.log.begin(), played.log.end(), line), 1) << line;
    }
    sim::RecordingReader reader(played.recordings[0], "modifiers.bmrec");
    std::vector<uint32_t> presses;
    sim::RecordedFrame frame;
    while (reader.NextFrame(frame)) {
        for (const sim::RecordedEvent& event : frame.events) {
            if (event.kind == recording::FrameOp::Key) {
                presses.push_back(event.presses);
            }
        }
    }
    EXPECT_EQ(presses, (std::vector<uint32_t>{recording::kToggleKeyBit, recording::kReloadKeyBit,
                                              recording::kToggleKeyBit}));
    ExpectEachRecordingReplays(played);
}

// The player stops a recording with its key: the recording ends in that frame, after the key, and
// the replay with it, whether the recording began at the script's start or by the same key.
TEST(ReplayRecordKeyTest, ARecordingStoppedByItsKeyReplaysToItsEnd) {
    struct Case {
        const char* settings;
        const char* keys;  // the record key's frames
    };
    const Case cases[] = {
        {"[Record]\nEnabled = true\nRecordKey = F8\n", "[20]"},
        {"[Record]\nRecordKey = F8\n", "[10, 20]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        std::string frames;
        const std::string keys = c.keys;
        for (const int frame : {10, 20}) {
            if (keys.find(std::to_string(frame)) != std::string::npos) {
                frames += std::string(frames.empty() ? "" : ",") +
                          "{\"frame\": " + std::to_string(frame) +
                          R"(, "inputs": {"keys": [{"key": 119}, {"key": 119, "up": true}]}})";
            }
        }
        const sim::Scenario scenario = sim::ParseScenario(
            R"({"frames": [)" + frames + R"(], "lastFrame": 30})", "stopped.json");
        sim::ScenarioRun run = sim::StartRun(scenario, 1);
        std::vector<std::string> recordings;
        {
            sim::SimulatorOptions options;
            options.settingsText = c.settings;
            sim::Simulator game(options);
            sim::PlayRun(run, game.Core());
            game.Detach();
            recordings = game.Folder().recordings;
        }
        ASSERT_EQ(recordings.size(), 1U);
        std::optional<sim::ReplayDivergence> divergence;
        const Played replayed = Replay(recordings[0], divergence);
        ASSERT_FALSE(divergence) << divergence->message;
        ASSERT_FALSE(replayed.trace.empty());
    }
}

// A replay names the plugin that made the recording when it is not the one that plays it.
TEST(ReplayVersionTest, WarnsOnlyWhenTheRecordingNamesAnotherPluginVersion) {
    struct Case {
        std::string recorded;
        std::optional<std::string> warning;
    };
    const std::vector<Case> cases = {
        {PlayedPluginVersion(), std::nullopt},
        {"", std::nullopt},  // not the plugin's: made by a tool or a test
        {"0.9.1", "old.bmrec was recorded by Brimmaloch 0.9.1; this is Brimmaloch " +
                      std::string(PlayedPluginVersion()) + ", whose calls may differ"},
    };
    for (const Case& c : cases) {
        recording::RecordingWriter writer;
        recording::StartRecord start;
        start.pluginVersion = c.recorded;
        ASSERT_TRUE(recording::StartRecording(writer, start));
        const sim::RecordingReader reader(
            std::string(reinterpret_cast<const char*>(recording::PendingBytes(writer)),
                        recording::PendingSize(writer)),
            "old.bmrec");
        EXPECT_EQ(sim::PluginVersionWarning(reader), c.warning) << c.recorded;
    }
}

}  // namespace

namespace {

// The record action on a button combination: a recording it starts replays from its first frame,
// and one it stops replays to its end, whether it began at the script's start or by the same
// combination.
TEST(ReplayRecordButtonsTest, ARecordingStartedOrStoppedByItsButtonsReplays) {
    struct Case {
        const char* settings;
        std::vector<int> presses;  // the frames the combination is pressed in
        int first;                 // the first frame replayed
        int last;                  // the last
    };
    // As with the record key, a recording keeps the frames before the one that stops it.
    const Case cases[] = {
        {"[Record]\nRecordButtons = LB + Start\n", {10}, 10, 30},
        {"[Record]\nRecordButtons = LB + Start\n", {10, 20}, 10, 19},
        {"[Record]\nEnabled = true\nRecordButtons = LB + Start\n", {20}, 1, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings + std::to_string(c.presses.size()));
        std::string frames = R"({"frame": 1, "state": {"held": ["INPUT_FRONTEND_LB"]}})";
        for (const int frame : c.presses) {
            frames += ",{\"frame\": " + std::to_string(frame) +
                      R"(, "inputs": {"pressed": ["INPUT_FRONTEND_PAUSE"]}})";
        }
        const sim::Scenario scenario = sim::ParseScenario(
            R"({"frames": [)" + frames + R"(], "lastFrame": 30})", "buttons.json");
        Session session;
        session.settings = c.settings;
        const Played played = PlaySession(scenario, session);
        ASSERT_EQ(played.recordings.size(), 1U);
        EXPECT_EQ(played.recordingFrames, std::vector<int>{c.first});
        // Call for call; the combination's calls and the card made before the recorder began
        // are no part of it.
        const std::vector<Played> replays = ExpectEachRecordingReplays(played);
        ASSERT_EQ(replays.size(), 1U);
        EXPECT_EQ(replays[0].calls.size(), static_cast<std::size_t>(c.last - c.first + 1));
    }
}

}  // namespace
