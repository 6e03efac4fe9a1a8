// brimmaloch-sim run as a modder checks a scenario with it: forced draws that must fit the
// plugin's draws, the draws shown with their bounds, a few frames printed out of a whole run, and
// a seed that can always be given back.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/sim_command.h"

namespace {

using simcommand::Lines;
using simcommand::Result;

class SimCommandTest : public simcommand::SimCommandTest {
protected:
    // Both views of a scenario's run, with QuietGameVoice on (the defaults) or off.
    struct Views {
        std::string transcript;
        std::string svg;
    };
    Views ViewsOf(const std::string& scenario, bool quiet) {
        const std::string settings =
            quiet ? "" : " --ini " + Write("loud.ini", "[Voice]\nQuietGameVoice = false\n");
        const Result transcript = Sim("run " + scenario + settings + " --transcript");
        EXPECT_EQ(transcript.exitCode, 0) << transcript.err;
        const Result timeline =
            Sim("run " + scenario + settings + " --timeline " + simcommand::Quoted(Path("t.svg")));
        EXPECT_EQ(timeline.exitCode, 0) << timeline.err;
        return {transcript.out, simcommand::ReadWhole(Path("t.svg"))};
    }
};

// Dutch greeted in frame 2: the greeting draws its entry below 2 and its variation below 2. The
// draws given are written from the fourth line on, one a line.
std::string DutchGreeted(const std::string& draws, const std::string& later = "") {
    return R"({
  "peds": {"101": {"name": "Dutch", "model": "CS_dutch"}},
  "frames": [{"frame": 2, "state": {"nearby": ["Dutch"]}, "inputs": {
    "events": {"Dutch": ["PlayerGreetedPed"]}, "draws": [
)" + draws +
           "]}}" + later + "]\n}\n";
}

TEST_F(SimCommandTest, AForcedDrawMustFitTheDrawItMeetsAndEveryOneMustBeUsed) {
    struct Case {
        const char* name;
        std::string file;
        std::string message;  // the whole second line of standard error
    };
    const std::vector<Case> cases = {
        {"the entry draw is below 2, not 5", DutchGreeted("{\"bound\": 5, \"value\": 1}"),
         "draws.json:5: frame 2: the plugin draws below 2, but the next forced draw is 1 below 5 "
         "(given in frame 2); the draw was taken from the seed instead"},
        {"the variation draw is below 2, not 3",
         DutchGreeted("{\"bound\": 2, \"value\": 1},\n{\"bound\": 3, \"value\": 0}"),
         "draws.json:6: frame 2: the plugin draws below 2, but the next forced draw is 0 below 3 "
         "(given in frame 2); the draw was taken from the seed instead"},
        {"one draw more than the greeting makes",
         DutchGreeted("{\"bound\": 2, \"value\": 1},\n{\"bound\": 2, \"value\": 0},\n"
                      "{\"bound\": 4, \"value\": 3}"),
         "draws.json:7: the forced draw 3 below 4 (given in frame 2) is never used: the run ends "
         "in frame 2 with 1 forced draw left over"},
        {"draws given in a frame after which the plugin draws nothing",
         DutchGreeted("{\"bound\": 2, \"value\": 1},\n{\"bound\": 2, \"value\": 0}",
                      ",\n{\"frame\": 9, \"inputs\": {\"draws\": [{\"bound\": 2, \"value\": 1},\n"
                      "{\"bound\": 3, \"value\": 2}]}}"),
         "draws.json:7: the forced draw 1 below 2 (given in frame 9) is never used: the run ends "
         "in frame 9 with 2 forced draws left over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = Sim("run " + Write("draws.json", c.file) + " --seed 4");
        EXPECT_EQ(result.exitCode, 1);
        const std::vector<std::string> err = Lines(result.err);
        ASSERT_EQ(err.size(), 2U) << result.err;
        EXPECT_EQ(err[0], "brimmaloch-sim: a forced draw does not fit the plugin's draws (seed 4)");
        EXPECT_EQ(err[1].substr(err[1].find("draws.json")), c.message);
    }
    // Draws that fit, all used: the run passes.
    const Result fitting = Sim("run " +
                               Write("draws.json", DutchGreeted("{\"bound\": 2, \"value\": 1},\n"
                                                                "{\"bound\": 2, \"value\": 0}")) +
                               " --seed 4");
    EXPECT_EQ(fitting.exitCode, 0) << fitting.err;
    EXPECT_TRUE(fitting.err.empty()) << fitting.err;
}

// Lines of the --calls output for frame `frame` of one kind ("draw ", "trace", "call ").
std::vector<std::string> Marked(const std::string& out, int frame, const std::string& kind) {
    std::vector<std::string> lines;
    const std::string prefix = "[frame " + std::to_string(frame) + "] " + kind + " ";
    for (const std::string& line : Lines(out)) {
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line.substr(prefix.size()));
        }
    }
    return lines;
}

TEST_F(SimCommandTest, CallsAndTranscriptShowEachDrawWithItsBoundAndResult) {
    // Forced: the showcase's giddy-up line in frame 30, its entry then its variation.
    const Result calls = Sim("run " + Bundled("showcase.json") + " --seed 1 --calls");
    ASSERT_EQ(calls.exitCode, 0) << calls.err;
    std::vector<std::string> frame30;
    for (const std::string& line : Lines(calls.out)) {
        if (line.rfind("[frame 30] draw ", 0) == 0 || line.rfind("[frame 30] trace ", 0) == 0) {
            frame30.push_back(line);
        }
    }
    const auto first = std::find(frame30.begin(), frame30.end(), "[frame 30] trace horse sprint");
    ASSERT_LE(first + 5, frame30.end());
    const std::vector<std::string> expected = {
        "[frame 30] trace horse sprint",
        "[frame 30] draw  below 4 -> 1 (forced)",
        "[frame 30] trace Returned Random Number: 1",
        "[frame 30] draw  below 27 -> 26 (forced)",
        "[frame 30] trace VoiceLine GIDDY_UP_ESCALATED",
    };
    EXPECT_EQ(std::vector<std::string>(first, first + 5), expected);

    // Drawn from the seed: the world's account of each entry draw is the number the plugin
    // traces right after it.
    std::string greetings =
        "{\"peds\": {\"101\": {\"model\": \"A_M_M_valfarmer_01\"}}, \"frames\": [";
    for (int frame = 2; frame <= 40; frame += 2) {
        greetings += std::string(frame > 2 ? ", " : "") + "{\"frame\": " + std::to_string(frame) +
                     ", \"state\": {\"nearby\": [101]}, \"inputs\": {\"events\": " +
                     "{\"101\": [\"PlayerGreetedPed\"]}}}";
    }
    const std::string file = Write("greetings.json", greetings + "]}");
    const Result drawn = Sim("run " + file + " --seed 77 --calls");
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    int checked = 0;
    const std::vector<std::string> lines = Lines(drawn.out);
    for (size_t index = 0; index + 1 < lines.size(); ++index) {
        const size_t at = lines[index].find("] draw  below ");
        const size_t traced = lines[index + 1].find("] trace Returned Random Number: ");
        if (at == std::string::npos || traced == std::string::npos) {
            continue;
        }
        const std::string result = lines[index].substr(lines[index].find(" -> ") + 4);
        EXPECT_EQ(result, lines[index + 1].substr(traced + 32)) << lines[index];
        ++checked;
    }
    EXPECT_GE(checked, 20);
    EXPECT_EQ(drawn.out.find("(forced)"), std::string::npos);

    const Result transcript = Sim("run " + Bundled("showcase.json") + " --seed 1 --transcript");
    ASSERT_EQ(transcript.exitCode, 0) << transcript.err;
    const std::vector<std::string> told = Lines(transcript.out);
    EXPECT_NE(std::find(told.begin(), told.end(),
                        "frame 30  20:15  draws below 4 -> 1 (forced), below 27 -> 26 (forced)"),
              told.end())
        << transcript.out;
}

TEST_F(SimCommandTest, FramesPrintsAFewFramesOfTheWholeRun) {
    const std::string showcase = Bundled("showcase.json");
    const Result whole = Sim("run " + showcase + " --seed 1 --calls");
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const auto inRange = [](const std::string& line, int first, int last) {
        const int frame = std::stoi(line.substr(7));
        return frame >= first && frame <= last;
    };

    // The calls of a few frames are exactly the whole run's lines of those frames, though only
    // they are decoded: from the first frame (without the load's lines), in the middle, up to the
    // last frame.
    for (const auto& [first, last] : {std::pair{1, 3}, std::pair{75, 77}, std::pair{379, 380}}) {
        const std::string range = std::to_string(first) + "-" + std::to_string(last);
        SCOPED_TRACE(range);
        const Result calls = Sim("run " + showcase + " --seed 1 --calls --frames " + range);
        ASSERT_EQ(calls.exitCode, 0) << calls.err;
        std::vector<std::string> expected;
        for (const std::string& line : Lines(whole.out)) {
            if (inRange(line, first, last)) {
                expected.push_back(line);
            }
        }
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Lines(calls.out), expected);
    }

    // The trace of the same frames is the trace lines among them.
    const Result trace = Sim("run " + showcase + " --seed 1 --frames 75-77");
    ASSERT_EQ(trace.exitCode, 0) << trace.err;
    std::vector<std::string> traced;
    for (int frame = 75; frame <= 77; ++frame) {
        for (const std::string& line : Marked(whole.out, frame, "trace")) {
            traced.push_back(line);
        }
    }
    EXPECT_EQ(Lines(trace.out), traced);

    // The transcript of frames 100 to 160: the two lines of frames 120 and 150 with their draws.
    const Result transcript = Sim("run " + showcase + " --seed 1 --transcript --frames 100-160");
    ASSERT_EQ(transcript.exitCode, 0) << transcript.err;
    const std::vector<std::string> told = Lines(transcript.out);
    ASSERT_EQ(told.size(), 5U) << transcript.out;
    EXPECT_EQ(told[0].rfind("frame 100  ", 0), 0U);
    EXPECT_EQ(told[1].rfind("frame 120  ", 0), 0U);
    EXPECT_EQ(told[4].rfind("frame 150  20:15  draws below 18 -> 3 (forced)", 0), 0U);

    // Every frame still runs and every expectation is checked: a file whose expectation fails in
    // frame 2 fails however few frames are printed, and prints nothing of frame 2.
    const std::string text = R"({"peds": {"101": {"model": "CS_dutch"}},
  "frames": [{"frame": 2, "state": {"nearby": [101]},
    "inputs": {"events": {"101": ["PlayerGreetedPed"]}}}, {"frame": 50}],
  "expect": [{"frame": 2, "spoken": []}]})";
    const Result late = Sim("run " + Write("late.json", text) + " --seed 1 --frames 40-50");
    EXPECT_EQ(late.exitCode, 1) << late.err;
    EXPECT_TRUE(late.out.empty()) << late.out;
    EXPECT_NE(late.err.find("late.json:4: nothing should be said in frame 2"), std::string::npos)
        << late.err;
}

TEST_F(SimCommandTest, FramesRefusesWhatIsNotARangeOfTheRun) {
    for (const char* range :
         {"5", "", "-", "0-3", "3-0", "5-3", "a-b", "1-2-3", "-5", "5-", " 1-2", "1-2 ", "+1-2",
          "1.0-2", "1e2-300", "99999999999-99999999999", "381-400"}) {
        SCOPED_TRACE(range);
        const Result result =
            Sim("run " + Bundled("showcase.json") + " --seed 1 --frames '" + range + "'");
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_EQ(result.err.rfind("brimmaloch-sim: --frames ", 0), 0U) << result.err;
    }
    // The last frame may lie past the run's end; the first may be the last frame.
    EXPECT_EQ(Sim("run " + Bundled("showcase.json") + " --seed 1 --frames 380-9999").exitCode, 0);
}

TEST_F(SimCommandTest, ARunWithoutAFixedSeedNamesItsSeedPassingOrFailing) {
    // Greetings of strangers with nothing forced: every line follows from the seed.
    const std::string body = simcommand::UnforcedGreetings(20);
    const std::string passing = Write("passing.json", "{" + body + "}");
    const std::string failing =
        Write("failing.json", "{" + body + ",\n\"expect\": [{\"frame\": 2, \"spoken\": []}]}");

    for (const std::string& file : {passing, failing}) {
        SCOPED_TRACE(file);
        const Result first = Sim("run " + file + " --transcript");
        ASSERT_FALSE(first.err.empty());
        const std::string head = "brimmaloch-sim: seed ";
        const std::vector<std::string> err = Lines(first.err);
        ASSERT_EQ(err[0].rfind(head, 0), 0U) << first.err;
        const std::string seed =
            err[0].substr(head.size(), err[0].find(' ', head.size()) - head.size());
        EXPECT_EQ(err[0], head + seed + " (replay with --seed " + seed + ")");
        EXPECT_EQ(first.exitCode, file == passing ? 0 : 1);

        // The seed named replays the run exactly, and a replay names no seed.
        const Result replay = Sim("run " + file + " --transcript --seed " + seed);
        EXPECT_EQ(replay.exitCode, first.exitCode) << replay.err;
        EXPECT_EQ(replay.out, first.out);
        EXPECT_EQ(replay.err.find(head), std::string::npos) << replay.err;
    }
    // A file's own seed is fixed too.
    const Result seeded = Sim("run " + Write("seeded.json", "{\"seed\": 12, " + body + "}"));
    EXPECT_EQ(seeded.exitCode, 0);
    EXPECT_TRUE(seeded.err.empty()) << seeded.err;
}

TEST_F(SimCommandTest, SeedTakesWhatTheFilesSeedTakes) {
    struct Case {
        const char* seed;
        bool taken;
        bool sameInFile = true;  // false: JSON reads blanks around a number as no part of it
    };
    const std::vector<Case> cases = {
        {"0", true},
        {"1", true},
        {"9223372036854775807", true},
        {"-1", false},
        {"9223372036854775808", false},
        {"18446744073709551615", false},
        {"18446744073709551616", false},
        {"", false},
        {"1.5", false},
        {"1.0", false},
        {"1e3", false},
        {"0x10", false},
        {"+5", false},
        {"007", false},
        {" 5", false, false},
        {"5 ", false, false},
        {"seven", false},
        {"true", false},
    };
    const std::string plain = Write("plain.json", "{\"frames\": [{\"frame\": 3}]}");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("seed \"") + c.seed + "\"");
        const Result command = Sim("run " + plain + " --seed '" + c.seed + "'");
        const Result file = Sim("run " + Write("seeded.json", std::string("{\"seed\": ") + c.seed +
                                                                  ", \"frames\": []}"));
        if (c.taken) {
            EXPECT_EQ(command.exitCode, 0) << command.err;
            EXPECT_TRUE(command.err.empty()) << command.err;
            EXPECT_EQ(file.exitCode, 0) << file.err;
        } else {
            EXPECT_EQ(command.exitCode, 2);
            EXPECT_EQ(command.err, std::string("brimmaloch-sim: --seed \"") + c.seed +
                                       "\": a seed is a whole number from 0 to "
                                       "9223372036854775807, written in decimal, as the file's "
                                       "\"seed\" takes\n");
            // The file refuses it too (as a number out of range, or as no JSON number at all).
            if (c.sameInFile) {
                EXPECT_EQ(file.exitCode, 2) << file.err;
            }
        }
    }
}

TEST_F(SimCommandTest, TimelineIsDrawnForAFailingRunAndRefusesAPathItCannotWrite) {
    const std::string failing = Write("fails.json", R"({"peds": {"101": {"model": "CS_dutch"}},
  "frames": [{"frame": 2, "state": {"nearby": [101]},
    "inputs": {"events": {"101": ["PlayerGreetedPed"]}}}],
  "expect": [{"frame": 2, "spoken": []}]})");
    const Result failed =
        Sim("run " + failing + " --seed 1 --timeline '" + Path("fails.svg").string() + "'");
    EXPECT_EQ(failed.exitCode, 1) << failed.err;
    const std::string svg = simcommand::ReadWhole(Path("fails.svg"));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0U);
    EXPECT_NE(svg.find("<g class=\"spoken\"><title>frame 2: "), std::string::npos);

    // A folder that is not there: refused before the run, nothing printed.
    const Result refused = Sim("run " + failing + " --seed 1 --timeline '" +
                               Path("no/such/folder/t.svg").string() + "'");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    EXPECT_NE(refused.err.find("no/such/folder/t.svg: cannot be written"), std::string::npos)
        << refused.err;
}

// Brimmaloch.ini as the scenario's game folder holds it: read at the start, read again on the
// reload key (pressed by its name) and when the host starts the script again; changing the file
// alone changes nothing until the plugin reads it.
TEST_F(SimCommandTest, TheScenariosSettingsReachThePluginAtEachReadOfThem) {
    const std::string scenario = Write("settings.json", R"({"frameStep": 0.1,
 "settings": "[General]\nReloadKey = Ctrl+F6\n[Voice]\nRiding = false\n",
 "frames": [
  {"frame": 1, "state": {"riding": true, "mountSpeed": 14}},
  {"frame": 2, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}},
  {"frame": 3, "state": {"settings": "[General]\nReloadKey = Ctrl+F6\n[Voice]\nRiding = true\n"}},
  {"frame": 4, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}},
  {"frame": 5, "inputs": {"keyPresses": ["Ctrl+F6"]}},
  {"frame": 180, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}},
  {"frame": 200, "state": {"settings": "[Voice]\nRiding = false\n"}, "restart": true},
  {"frame": 400, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}}],
 "lastFrame": 400})");
    struct Case {
        const char* frames;
        bool speaks;
    };
    const Case cases[] = {
        {"1-179", false},    // riding lines off, and the new file not read yet
        {"180-180", true},   // read on the reload key (the sprint after its cool-down)
        {"181-400", false},  // off again since the restart read the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const Result run = Sim("run " + scenario + " --seed 1 --transcript --frames " + c.frames);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.find("GIDDY_UP") != std::string::npos, c.speaks) << run.out;
    }
    // The restart starts the plugin from the top: it greets the game again as at frame 1.
    const Result calls = Sim("run " + scenario + " --seed 1 --calls --frames 200-200");
    EXPECT_NE(calls.out.find("MakeVarString(10, \"LITERAL_STRING\", \"Brimmaloch\")"),
              std::string::npos)
        << calls.out;
}

// A fight with the game's speech playing and a prompt on the lock-on: under QuietGameVoice the
// plugin cuts the speech, and both views say so; without it, neither tells of a cut, in words or
// marks.
TEST_F(SimCommandTest, TheViewsTellOfACutOnlyWhereThePluginMadeOne) {
    const std::string scenario = Write("fight.json", R"({"seed": 5, "lastFrame": 400,
  "peds": {"201": {"name": "Stranger", "model": "A_M_M_ValTownfolk_01", "testE33F98BD": 1}},
  "frames": [
    {"frame": 1, "state": {"nearby": ["Stranger"], "lockOn": "Stranger", "ambientSpeech": true}},
    {"frame": 100, "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_POS"]}},
    {"frame": 300, "state": {"inCombat": true, "scriptedSpeech": true, "ambientSpeech": true}}
  ]})");
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet);
        const Views views = ViewsOf(scenario, quiet);
        const std::string& svg = views.svg;
        EXPECT_EQ(views.transcript.find("[the game's own speech is cut]") != std::string::npos,
                  quiet)
            << views.transcript;
        EXPECT_EQ(svg.find("cut") != std::string::npos, quiet);
        EXPECT_EQ(svg.find("quiet window") != std::string::npos, quiet);
        EXPECT_NE(svg.find(">combat<"), std::string::npos);
    }
}

// A story load's restart and the character's scripted speech cut by her own line: both views
// show the restart and the cut, under either QuietGameVoice, the cut as her line's.
TEST_F(SimCommandTest, TheViewsShowARestartAndACutOfTheSpeechPlaying) {
    const std::string scenario = Write("load.json", R"({"seed": 1, "lastFrame": 12,
  "peds": {"101": {"name": "Dutch"}},
  "frames": [
    {"frame": 1, "state": {"nearby": [101]}},
    {"frame": 3, "state": {"scriptedSpeech": true}, "inputs": {"events": {"101": ["PlayerGreetedPed"]}}},
    {"frame": 5, "restart": true}
  ]})");
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet);
        const Views views = ViewsOf(scenario, quiet);
        const std::vector<std::string> lines = Lines(views.transcript);
        const auto line = [&lines](const std::string& head) {
            for (const std::string& text : lines) {
                if (text.rfind(head, 0) == 0) {
                    return text;
                }
            }
            return std::string();
        };
        EXPECT_EQ(line("frame 5 "),
                  "frame 5  12:00  the script starts again (by Quillith) -> (silent)");
        EXPECT_EQ(line("frame 3 "), std::string("frame 3  12:00  scripted speech plays; Dutch was "
                                                "greeted -> GREET_PLAYER_CASUAL #3 SADIE_ADLER") +
                                        " [her line cuts the game's scripted speech]");
        EXPECT_EQ(line("frame 1 "), "frame 1  12:00  near: Dutch -> (silent)");
        const std::string& svg = views.svg;
        EXPECT_NE(svg.find("<title>frame 5: the script starts again</title>"), std::string::npos);
        EXPECT_EQ(svg.find("frame 1: the script starts again"), std::string::npos);
        EXPECT_NE(svg.find("<title>frame 3: her line cuts the game's scripted speech</title>"),
                  std::string::npos);
        EXPECT_NE(svg.find(">cut by her lines</text>"), std::string::npos);
        for (const char* absent : {"speech is cut", "quiet window"}) {
            EXPECT_EQ(svg.find(absent), std::string::npos) << absent;
        }
    }
}

}  // namespace
