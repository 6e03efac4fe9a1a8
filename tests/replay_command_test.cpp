// brimmaloch-sim replay as a modder runs it: a recorded run replays with the run's trace and
// calls, a recording cut short replays its whole frames with a warning, a plugin that leaves its
// recording exits 1 with where, and what is no sound recording exits 2.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/record/recording_writer.h"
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
        run =
            Sim("run " + Bundled(scenario) + " --seed 1 --record " + Quoted(Path("session.bmrec")));
        return Quoted(Path("session.bmrec"));
    }
};

// The calls, the trace and the host's requests, without the draws' marks: a replay's draws are
// the recorded ones, never forced.
std::vector<std::string> CallsAndTrace(const std::string& out) {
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
    EXPECT_EQ(replay.out, run.out);
    EXPECT_TRUE(replay.err.empty()) << replay.err;

    const Result runCalls = Sim("run " + Bundled("showcase.json") + " --seed 1 --calls");
    const Result replayCalls = Sim("replay " + recording + " --calls");
    ASSERT_EQ(replayCalls.exitCode, 0) << replayCalls.err;
    EXPECT_EQ(CallsAndTrace(replayCalls.out), CallsAndTrace(runCalls.out));

    const Result transcript = Sim("replay " + recording + " --transcript --frames 30-30");
    ASSERT_EQ(transcript.exitCode, 0) << transcript.err;
    EXPECT_EQ(
        Lines(transcript.out),
        (std::vector<std::string>{"frame 30  12:00  ... -> GIDDY_UP_ESCALATED #27 SADIE_ADLER",
                                  "frame 30  12:00  draws below 4 -> 1, below 27 -> 26"}));
}

TEST_F(ReplayCommandTest, ARecordingCutShortReplaysItsWholeFramesWithAWarning) {
    Result run;
    Recorded("lock_on.json", run);
    const std::string whole = ReadWhole(Path("session.bmrec"));
    const std::string cut = Write("cut.bmrec", whole.substr(0, whole.size() / 2));
    const Result replay = Sim("replay " + cut);
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.err.rfind("brimmaloch-sim: warning: " + Path("cut.bmrec").string() +
                                   ": the recording is cut short; read up to its last whole "
                                   "frame, ",
                               0),
              0U)
        << replay.err;
    EXPECT_NE(replay.err.find(", and stopped at byte "), std::string::npos) << replay.err;
    // The frames it had are the run's.
    EXPECT_EQ(run.out.rfind(replay.out, 0), 0U);
}

TEST_F(ReplayCommandTest, APluginThatLeavesItsRecordingExitsOneWithWhere) {
    recording::RecordingWriter writer;
    ASSERT_TRUE(recording::StartRecording(writer, recording::RecordingStart{}));
    recording::BeginCall(writer, 0x096275889B8E0EE0);  // GetPlayerPed, not the plugin's first
    recording::EndCall(writer, 1);
    recording::EndFrame(writer);
    recording::StopRecording(writer, recording::EndReason::Unloaded);
    const std::string file = Write(
        "other.bmrec", std::string(reinterpret_cast<const char*>(recording::PendingBytes(writer)),
                                   recording::PendingSize(writer)));
    const Result replay = Sim("replay " + file);
    EXPECT_EQ(replay.exitCode, 1);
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
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x01);
    fs::create_directories(Path("folder.bmrec"));
    struct Case {
        std::string path;  // quoted for the command line
        std::string message;
    };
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
        EXPECT_TRUE(replay.out.empty()) << c.path << ": nothing may play: " << replay.out;
    }
}

}  // namespace
