// brimmaloch-sim replay as a modder runs it: a recorded run replays with the run's trace and
// calls, a recording cut short replays its whole frames with a warning, a plugin that leaves its
// recording exits 1 with where, and what is no sound recording exits 2.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/record/recording_writer.h"
#include "sim/replay/recording_reader.h"
#include "tests/sim_command.h"

namespace {

namespace fs = std::filesystem;
using simcommand::Lines;
using simcommand::Quoted;
using simcommand::ReadWhole;
using simcommand::Result;

class ReplayCommandTest : public simcommand::SimCommandTest {
protected:
    // The bundled scenario run and recorded: its trace, and the recording's path.
    std::string Recorded(const std::string& scenario, Result& run) {
        // The path is the same on each call, so a test that records twice must be done with the
        // first recording by then. The result goes back through `run` for the caller to check its
        // exit code.
        run =
            Sim("run " + Bundled(scenario) + " --seed 1 --record " + Quoted(Path("session.bmrec")));
        // Quoted for a command line; a test that opens the file itself uses Path("session.bmrec")
        // instead.
        return Quoted(Path("session.bmrec"));
    }
};

// The calls, the trace and the host's requests, without the draws' marks: a replay's draws are
// the recorded ones, never forced.
std::vector<std::string> CallsAndTrace(const std::string& out) {
    // Drops the lines that hold a draw and keeps the others in their order, so two outputs can be
    // compared line by line.
    std::vector<std::string> kept;
    for (const std::string& line : Lines(out)) {
        if (line.find("] draw  ") == std::string::npos) {
            kept.push_back(line);
        }
    }
    return kept;
}

TEST_F(ReplayCommandTest, ARecordedRunReplaysWithItsTraceAndCalls) {
    Result run;
    const std::string recording = Recorded("showcase.json", run);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Result replay = Sim("replay " + recording);
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    // The replay is given neither scenario nor seed, so all it prints has to come from the
    // recording.
    EXPECT_EQ(replay.out, run.out);
    EXPECT_TRUE(replay.err.empty()) << replay.err;

    // This run has the same seed but is not recorded, so the comparison also shows that recording
    // leaves the plugin's calls as they are.
    const Result runCalls = Sim("run " + Bundled("showcase.json") + " --seed 1 --calls");
    const Result replayCalls = Sim("replay " + recording + " --calls");
    ASSERT_EQ(replayCalls.exitCode, 0) << replayCalls.err;
    EXPECT_EQ(CallsAndTrace(replayCalls.out), CallsAndTrace(runCalls.out));

    // The range includes both ends, so 30-30 is one frame. A draw is shown as its bound and its
    // value: "below 27 -> 26" is the highest value that draw can give.
    const Result transcript = Sim("replay " + recording + " --transcript --frames 30-30");
    ASSERT_EQ(transcript.exitCode, 0) << transcript.err;
    EXPECT_EQ(Lines(transcript.out),
              (std::vector<std::string>{
                  "frame 30  12:00  presses INPUT_HORSE_SPRINT -> GIDDY_UP_ESCALATED #27 "
                  "SADIE_ADLER",
                  "frame 30  12:00  draws below 4 -> 1, below 27 -> 26"}));
}

TEST_F(ReplayCommandTest, ARecordingCutShortReplaysItsWholeFramesWithAWarning) {
    Result run;
    Recorded("lock_on.json", run);
    const std::string whole = ReadWhole(Path("session.bmrec"));
    // Half the size is an arbitrary place to cut, so the reader has to find the last whole frame
    // by itself.
    const std::string cut = Write("cut.bmrec", whole.substr(0, whole.size() / 2));
    const Result replay = Sim("replay " + cut);
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    // rfind with position 0 looks only at the start, so this asks whether the message begins with
    // the text. The frame and byte numbers after it depend on the recording's size and are not
    // compared.
    EXPECT_EQ(replay.err.rfind("brimmaloch-sim: warning: " + Path("cut.bmrec").string() +
                                   ": the game ended without closing the recording; read up "
                                   "to its last whole frame, ",
                               0),
              0U)
        << replay.err;
    EXPECT_NE(replay.err.find(", and stopped at byte "), std::string::npos) << replay.err;
    // The frames it had are the run's.
    EXPECT_EQ(run.out.rfind(replay.out, 0), 0U);
}

TEST_F(ReplayCommandTest, APluginThatLeavesItsRecordingExitsOneWithWhere) {
    // A recording made by hand, with one frame that holds one call. The plugin's first call is
    // another one, so the replay must stop at frame 1, call 1.
    recording::RecordingWriter writer;
    ASSERT_TRUE(recording::StartRecording(writer, recording::StartRecord{}));
    recording::BeginCall(writer, 0x096275889B8E0EE0);  // GetPlayerPed, not the plugin's first
    recording::EndCall(writer, 1);
    recording::EndFrame(writer);
    // The recording must be closed before its bytes are taken; otherwise it would read as one cut
    // short.
    recording::StopRecording(writer, recording::EndReason::Unloaded);
    // Takes the size along with the pointer, because the bytes may include zeros that would end a
    // C string early.
    const std::string file = Write(
        "other.bmrec", std::string(reinterpret_cast<const char*>(recording::PendingBytes(writer)),
                                   recording::PendingSize(writer)));
    const Result replay = Sim("replay " + file);
    EXPECT_EQ(replay.exitCode, 1);
    // "expected" is the recorded call and "actual" the one the plugin made.
    EXPECT_EQ(replay.err,
              "brimmaloch-sim: the plugin left the recording\n" + Path("other.bmrec").string() +
                  ": frame 1, call 1\n"
                  "  expected: GetPlayerPed()\n"
                  "  actual:   MakeVarString(10, \"LITERAL_STRING\", \"Brimmaloch\")\n");
}

TEST_F(ReplayCommandTest, WhatIsNoSoundRecordingExitsTwo) {
    Result run;
    Recorded("ride.json", run);
    std::string damaged = ReadWhole(Path("session.bmrec"));
    // Flips a single bit and keeps the size, so the file still looks whole and it takes the
    // checksum to tell. A CRC catches every single-bit change.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x01);
    fs::create_directories(Path("folder.bmrec"));
    struct Case {
        std::string path;  // quoted for the command line
        std::string message;
    };
    // Each message is only a part of what is printed, so the checks do not depend on the test's
    // folder or on the byte where the damage is found.
    const std::vector<Case> cases = {
        {Quoted(Path("missing.bmrec")), "missing.bmrec: no such file"},
        {Quoted(Path("folder.bmrec")), "folder.bmrec: is a directory, not a recording"},
        {Quoted("/dev/null"), "/dev/null: not a regular file"},
        {Bundled("ride.json"),
         "ride.json: bad recording at byte 0: this is a scenario (JSON), not a recording"},
        {Write("text.bmrec", "hello"),
         "text.bmrec: bad recording at byte 0: not a recording: a .bmrec file starts with"},
        {Write("damaged.bmrec", damaged), ": a damaged chunk: its checksum does not match"},
    };
    for (const Case& c : cases) {
        const Result replay = Sim("replay " + c.path);
        EXPECT_EQ(replay.exitCode, 2) << c.path;
        EXPECT_NE(replay.err.find(c.message), std::string::npos) << replay.err;
        // For the damaged file this means that all chunks are checked before the first frame
        // plays: the ones before the damage are good, and still none of their lines may appear.
        EXPECT_TRUE(replay.out.empty()) << c.path << ": nothing may play: " << replay.out;
    }
}

// run --record records as [Record] Enabled = true does in the game, whatever the --ini file says
// of it, and reads the rest of that file as the game reads it: MaxMegabytes is the file's.
TEST_F(ReplayCommandTest, RunRecordRecordsUnderThePlayersSettingsAsTheGameReadsThem) {
    struct Case {
        std::string ini;  // quoted for the command line, or "" for none
        std::string maxMegabytes;
    };
    // The bundled file, one that turns recording off and sets its own limit, and no file at all.
    // The second shows that --record overrides Enabled but leaves MaxMegabytes as the file has it.
    const std::vector<Case> cases = {
        {Quoted(fs::path(BRIMMALOCH_SCENARIO_DIR).parent_path() / "docs" / "Brimmaloch.ini"), "64"},
        {Write("small.ini", "[Record]\nEnabled = false\nMaxMegabytes = 5\n"), "5"},
        {"", "64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // Without a file the option itself is left out; an empty --ini would be a different case.
        const std::string ini = c.ini.empty() ? "" : " --ini " + c.ini;
        const Result run =
            Sim("run " + Bundled("showcase.json") + " --seed 1" + ini + " --record " +
                Quoted(Path("session.bmrec")) + " --log " + Quoted(Path("run.log")));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The log would name a setting that could not be read, so a line with "problem" means the
        // settings handed to the plugin were not well formed.
        for (const std::string& line : Lines(ReadWhole(Path("run.log")))) {
            EXPECT_EQ(line.find("problem"), std::string::npos) << line;
        }
        const sim::RecordingReader reader = sim::OpenRecording(Path("session.bmrec"));
        std::vector<std::string> record;
        // Looks at the settings stored in the recording's start, which are those the plugin really
        // ran under. RecordKey is left out, and the comparison then allows no other key in the
        // section and fixes the order of the two.
        for (const sim::RecordedSetting& setting : reader.Start().settings) {
            if (setting.section == "Record" && setting.key != "RecordKey") {
                record.push_back(setting.key + " = " + setting.value);
            }
        }
        EXPECT_EQ(record,
                  (std::vector<std::string>{"Enabled = true", "MaxMegabytes = " + c.maxMegabytes}));
        // Replays without --ini even where the run had one: the recording has to bring the
        // settings itself.
        const Result replay = Sim("replay " + Quoted(Path("session.bmrec")));
        ASSERT_EQ(replay.exitCode, 0) << replay.err;
        EXPECT_EQ(replay.out, run.out);
    }
}

class ImportCommandTest : public ReplayCommandTest {
protected:
    // The recording imported to imported.json, which it is without a word on stderr, and that
    // scenario run with `flags`: the scenario and the run.
    void ImportAndRun(const std::string& recording, const std::string& flags,
                      nlohmann::json& imported, Result& run) {
        const std::string file = Quoted(Path("imported.json"));
        const Result import = Sim("import " + recording + " -o " + file);
        ASSERT_EQ(import.exitCode, 0) << import.err;
        EXPECT_EQ(import.err, "");
        imported = nlohmann::json::parse(ReadWhole(Path("imported.json")));
        run = Sim("run " + file + flags);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
};

TEST_F(ImportCommandTest, AnImportedRecordingRunsWithTheRecordedRunsLines) {
    for (const char* scenario : {"lock_on.json", "camp.json"}) {
        SCOPED_TRACE(scenario);
        Result run;
        const std::string recording = Recorded(scenario, run);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // No seed: every draw is the recording's, forced.
        nlohmann::json imported;
        Result played;
        ASSERT_NO_FATAL_FAILURE(ImportAndRun(recording, "", imported, played));
        EXPECT_EQ(played.out, run.out);
    }
}

// A ride in which the player's own toggle key (F8 in the settings only) silences Sadie and
// brings her back, and the game starts the script again from the top.
constexpr const char* kKeyedSession = R"({"frameStep": 0.1, "frames": [
  {"frame": 1, "state": {"riding": true, "mountSpeed": 14}},
  {"frame": 2, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}},
  {"frame": 5, "inputs": {"keys": [{"key": 119}]}},
  {"frame": 6, "inputs": {"keys": [{"key": 119, "wasDown": true, "up": true}]}},
  {"frame": 200, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}},
  {"frame": 210, "inputs": {"keys": [{"key": 119}]}},
  {"frame": 380, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}},
  {"frame": 400, "restart": true},
  {"frame": 402, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}}],
 "lastFrame": 410})";

TEST_F(ImportCommandTest, ASessionWithItsOwnSettingsKeysAndRestartImportsToItsLinesWithoutIni) {
    const std::string session = Write("session.json", kKeyedSession);
    const std::string ini = Write("own.ini", "[General]\nToggleKey = F8\n");
    const std::string recording = Quoted(Path("session.bmrec"));
    const Result run = Sim("run " + session + " --seed 1 --ini " + ini + " --record " + recording);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The settings matter: without them the key does nothing and Sadie speaks at frame 200.
    const Result unset = Sim("run " + session + " --seed 1");
    ASSERT_NE(unset.out, run.out);

    nlohmann::json imported;
    Result played;
    ASSERT_NO_FATAL_FAILURE(ImportAndRun(recording, "", imported, played));
    EXPECT_NE(imported["settings"].get<std::string>().find("ToggleKey = F8"), std::string::npos);
    EXPECT_EQ(played.out, run.out);

    // Its own settings and the player's would be two files for one game.
    const Result both = Sim("run " + Quoted(Path("imported.json")) + " --ini " + ini);
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("gives its own settings; run it without --ini"), std::string::npos)
        << both.err;
}

// The same ride with the toggle on the pad (D-pad down held, the right stick pressed), set in
// the settings only: the right stick alone at frame 100 does nothing.
constexpr const char* kButtonsSession = R"({"frameStep": 0.1, "frames": [
  {"frame": 1, "state": {"riding": true, "mountSpeed": 14}},
  {"frame": 2, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}},
  {"frame": 5, "state": {"held": ["INPUT_FRONTEND_DOWN"]},
   "inputs": {"pressed": ["INPUT_FRONTEND_RS"]}},
  {"frame": 6, "state": {"held": []}},
  {"frame": 100, "inputs": {"pressed": ["INPUT_FRONTEND_RS"]}},
  {"frame": 200, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}},
  {"frame": 210, "state": {"held": ["INPUT_FRONTEND_DOWN"]},
   "inputs": {"pressed": ["INPUT_FRONTEND_RS"]}},
  {"frame": 211, "state": {"held": []}},
  {"frame": 380, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}}],
 "lastFrame": 400})";

TEST_F(ImportCommandTest, ASessionWithAButtonCombinationReplaysAndImportsToItsLinesWithoutIni) {
    const std::string session = Write("buttons.json", kButtonsSession);
    const std::string ini = Write("pad.ini", "[General]\nToggleButtons = DPadDown + RS\n");
    const std::string recording = Quoted(Path("buttons.bmrec"));
    const Result run =
        Sim("run " + session + " --seed 1 --calls --ini " + ini + " --record " + recording);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Result unset = Sim("run " + session + " --seed 1 --calls");
    ASSERT_NE(CallsAndTrace(unset.out), CallsAndTrace(run.out));

    const Result replay = Sim("replay " + recording + " --calls");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(CallsAndTrace(replay.out), CallsAndTrace(run.out));

    nlohmann::json imported;
    Result played;
    ASSERT_NO_FATAL_FAILURE(ImportAndRun(recording, " --calls", imported, played));
    EXPECT_EQ(CallsAndTrace(played.out), CallsAndTrace(run.out));

    // The transcript tells the combination's action by its role, from the recorded settings.
    const Result transcript = Sim("replay " + recording + " --transcript --frames 5-5");
    ASSERT_EQ(transcript.exitCode, 0) << transcript.err;
    EXPECT_EQ(Lines(transcript.out),
              (std::vector<std::string>{"frame 5  12:00  holds INPUT_FRONTEND_DOWN; presses "
                                        "INPUT_FRONTEND_RS -> toggle buttons: Sadie off"}));
}

// A recording begun at a story load after a target and greetings: the plugin starts with the
// last target and Dutch's record, so his second greeting is the next stage's. It replays, and
// imports to a scenario that starts as it did and speaks the same lines.
constexpr const char* kStoryLoadSession = R"({"seed": 3,
 "peds": {"101": {"name": "Dutch", "model": "CS_dutch"}},
 "startState": {"values": {"targetPed": 101},
                "peds": [{"ped": 101, "flag": true, "greetNum": 1}]},
 "frames": [
  {"frame": 1, "state": {"clock": "20:15", "nearby": ["Dutch"]}},
  {"frame": 3, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}},
  {"frame": 400, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}}],
 "lastFrame": 500})";

TEST_F(ImportCommandTest, ARecordingBegunMidGameImportsWithTheStateItBeganWith) {
    const std::string session = Write("story.json", kStoryLoadSession);
    const std::string recording = Quoted(Path("story.bmrec"));
    const Result run = Sim("run " + session + " --calls --record " + recording);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The state from before matters: without it the plugin speaks otherwise.
    nlohmann::json fresh = nlohmann::json::parse(kStoryLoadSession);
    fresh.erase("startState");
    const Result afresh = Sim("run " + Write("fresh.json", fresh.dump()) + " --calls");
    ASSERT_EQ(afresh.exitCode, 0) << afresh.err;
    EXPECT_NE(CallsAndTrace(afresh.out), CallsAndTrace(run.out));

    const Result replay = Sim("replay " + recording + " --calls");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(CallsAndTrace(replay.out), CallsAndTrace(run.out));

    nlohmann::json imported;
    Result played;
    ASSERT_NO_FATAL_FAILURE(ImportAndRun(recording, " --calls", imported, played));
    EXPECT_EQ(imported["startState"]["values"]["targetPed"], 101) << imported.dump(2);
    EXPECT_EQ(CallsAndTrace(played.out), CallsAndTrace(run.out));
}

TEST_F(ImportCommandTest, KeepsTheStateAMidGameRecordingBeganWithAndNeverWritesOverIt) {
    recording::StartRecord start;
    start.startedByKey = true;
    start.peds = {{101, true, 2, 1}};
    recording::RecordingWriter writer;
    ASSERT_TRUE(recording::StartRecording(writer, start));
    recording::BeginCall(writer, 0x096275889B8E0EE0);
    recording::EndCall(writer, 7);
    recording::BeginCall(writer, 0xC82CF208C2B19199);  // GetClockHours
    recording::EndCall(writer, 31);
    recording::EndFrame(writer);
    recording::StopRecording(writer, recording::EndReason::Unloaded);
    const std::string file = Write(
        "keyed.bmrec", std::string(reinterpret_cast<const char*>(recording::PendingBytes(writer)),
                                   recording::PendingSize(writer)));
    const Result import = Sim("import " + file + " -o " + Quoted(Path("keyed.json")));
    EXPECT_EQ(import.exitCode, 0) << import.err;
    EXPECT_EQ(import.err, "");
    const std::string imported = ReadWhole(Path("keyed.json"));
    // The plugin's state from before: begun by the key, and the ped's record.
    const nlohmann::json startState = nlohmann::json::parse(imported)["startState"];
    EXPECT_EQ(startState["byKey"], true) << imported;
    EXPECT_EQ(startState["peds"],
              (nlohmann::json::parse(
                  R"([{"ped": 101, "flag": true, "greetNum": 2, "antagonizeNum": 1}])")))
        << imported;
    EXPECT_NE(imported.find("\"player\": {\n"), std::string::npos);
    // A clock past 23:59 is kept as the game's two answers.
    EXPECT_EQ(nlohmann::json::parse(imported)["frames"][0]["state"]["clock"],
              (nlohmann::json{{"hours", 31}, {"minutes", 0}}))
        << imported;

    const std::string before = ReadWhole(Path("keyed.bmrec"));
    const Result over = Sim("import " + file + " -o " + file);
    EXPECT_EQ(over.exitCode, 2);
    EXPECT_EQ(over.err, "brimmaloch-sim: -o " + Path("keyed.bmrec").string() +
                            ": that is the recording; give another file\n");
    EXPECT_EQ(ReadWhole(Path("keyed.bmrec")), before);
}

}  // namespace
