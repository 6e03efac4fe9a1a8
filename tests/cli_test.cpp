// The brimmaloch-sim command as a modder runs it: its output, exit codes and refusals.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/sim_command.h"

namespace {

namespace fs = std::filesystem;
using simcommand::Lines;
using simcommand::Quoted;
using simcommand::Result;

// Runs the brimmaloch-sim command line through the inherited Sim helper and checks the three
// things a caller gets back: the exit code, standard output and standard error. Scenarios come
// from the bundled set or are written by the test itself, and then go to the command as arguments.
// The tests hold the streams apart: trace, transcript and catalogue belong on standard output;
// seed, warnings, differences and refusals on standard error. Exit code 0 means the command did
// its work, 1 that an expectation in the scenario was not met, 2 that the command line, a file or
// the output could not be used.
class CliTest : public simcommand::SimCommandTest {};

TEST_F(CliTest, RunPrintsTheTraceAsTheGameReceivesIt) {
    const Result result = Sim("run " + Bundled("lock_on.json"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    // Only the opening eight lines are pinned in order. The spellings "Varation" and "itneract"
    // are part of the expected text, so correcting them here alone makes the test fail.
    const std::vector<std::string> start(lines.begin(), lines.begin() + 8);
    const std::vector<std::string> expected = {
        "Returned Random Number: 0",
        "Returned Random Number: 3",
        "VoiceLine CHALLENGE_THREATEN_AGAIN",
        "VoiceName SADIE_ADLER",
        "Varation 3",
        "threaten",
        "stopped, time since last itneract: 0",
        "stopped, time since last itneract: 5",
    };
    EXPECT_EQ(start, expected);
    // The newlines on both sides tie the match to a whole line, and the space before the second
    // one belongs to the trace line: an output that trimmed its line ends would fail here.
    EXPECT_NE(result.out.find("\nantagonize \n"), std::string::npos);
    // Without a seed the run names the one it drew, and says nothing else.
    EXPECT_EQ(Lines(result.err).size(), 1U) << result.err;
    // rfind with position 0 can match only at the very start, so this is a "starts with" check.
    // The seed itself is left open because it differs from run to run.
    EXPECT_EQ(result.err.rfind("brimmaloch-sim: seed ", 0), 0U) << result.err;
}

// Checks that calls and trace lines share one stream in the order they happened: the sprint
// control is asked for first, the trace of the chosen line follows, and the call that plays it
// comes last.
TEST_F(CliTest, CallsAreInterleavedWithTheTraceAndMarkedWithTheFrame) {
    const Result result = Sim("run " + Bundled("ride.json") + " --calls");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    std::vector<std::string> frame2;
    for (const std::string& line : lines) {
        // Other calls of frame 2 are left out, so a new native call elsewhere in the frame does
        // not break this test. Trace lines are kept whatever they say, so an added one does.
        if (line.rfind("[frame 2] ", 0) == 0 &&
            (line.find("INPUT_HORSE_SPRINT") != std::string::npos ||
             line.find("] trace") != std::string::npos ||
             line.find("PlayAmbientSpeech") != std::string::npos)) {
            frame2.push_back(line);
        }
    }
    // These are beginnings of lines, not whole lines: the first and the last stop at "0x", which
    // leaves the hash and the params value unchecked. The one random number traced is 1 although
    // variation 5 is played, since the variation is drawn by DrawBelow, which writes no trace
    // line.
    const std::vector<std::string> expected = {
        "[frame 2] call  HashOfName(\"INPUT_HORSE_SPRINT\") -> 0x",
        "[frame 2] call  ControlPressedThisFrame(0, hash(\"INPUT_HORSE_SPRINT\")) -> 1",
        "[frame 2] trace 0",
        "[frame 2] trace horse sprint",
        "[frame 2] trace Returned Random Number: 1",
        "[frame 2] trace VoiceLine GIDDY_UP_ESCALATED",
        "[frame 2] trace VoiceName SADIE_ADLER",
        "[frame 2] trace Varation 5",
        "[frame 2] call  PlayAmbientSpeech(1, {line=\"GIDDY_UP_ESCALATED\", voice=\"SADIE_ADLER\", "
        "variation=5, params=0x",
    };
    // An ASSERT and not an EXPECT, because the loop below indexes frame2 by the size of expected
    // and would read past its end if lines were lacking.
    ASSERT_EQ(frame2.size(), expected.size()) << result.out.substr(0, 2000);
    for (size_t index = 0; index < expected.size(); ++index) {
        // Cuts the actual line to the length of the expected beginning. A line shorter than that
        // is taken whole by substr and simply compares unequal.
        EXPECT_EQ(frame2[index].substr(0, expected[index].size()), expected[index]);
    }
    // The attach comes before the first script frame and is therefore marked as frame 0; the
    // script's waits are numbered from frame 1.
    EXPECT_EQ(lines.front(), "[frame 0] host  DllMain(process attach)");
    EXPECT_NE(result.out.find("[frame 1] host  scriptWait(0)\n"), std::string::npos);
}

// Compares the whole transcript, which can be exact without a --seed because each draw listed is
// forced by the scenario. Frames with nothing to tell have no line: after frame 1 comes frame 42.
// Silence and draws are separate matters: the bump in frame 380 draws 0 below 8 and still stays
// silent, while the greeting in frame 60 is silent with no draw at all.
TEST_F(CliTest, TranscriptTellsTheCampEveningFrameByFrame) {
    const Result result = Sim("run " + Bundled("camp.json") + " --transcript");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> expected = {
        "frame 1  20:15  near: Dutch, Hosea -> (silent)",
        "frame 42  20:15  Dutch (CS_dutch) was greeted -> GREET_DUTCH #2 SADIE_ADLER",
        "frame 42  20:15  draws below 2 -> 0 (forced), below 2 -> 0 (forced), below 3 -> 1 "
        "(forced)",
        "frame 60  20:15  Dutch (CS_dutch) greeted the player -> (silent)",
        "frame 90  20:15  Dutch (CS_dutch) was greeted -> SCOUT_GREET_NEUTRAL #2 SADIE_ADLER",
        "frame 90  20:15  draws below 4 -> 3 (forced), below 1 -> 0 (forced)",
        "frame 120  20:15  Dutch (CS_dutch) greeted the player; Dutch (CS_dutch) was greeted -> "
        "GENERIC_GOODBYE #3 SADIE_ADLER",
        "frame 120  20:15  draws below 10 -> 4 (forced), below 3 -> 2 (forced)",
        "frame 150  20:15  Hosea (CS_hoseamatthews) was greeted -> GREET_PLAYER_EVENING #4 "
        "SADIE_ADLER",
        "frame 150  20:15  draws below 2 -> 1 (forced), below 5 -> 2 (forced), below 2 -> 1 "
        "(forced)",
        "frame 170  20:15  near: Dutch, Hosea, Micah -> (silent)",
        "frame 200  20:15  Micah (CS_MicahBell) was insulted -> IGNORING_YOU #6 SADIE_ADLER",
        "frame 200  20:15  draws below 18 -> 2 (forced), below 6 -> 5 (forced)",
        "frame 240  20:15  Micah (CS_MicahBell) was insulted -> WHATS_YOUR_PROBLEM #8 SADIE_ADLER",
        "frame 240  20:15  draws below 19 -> 16 (forced), below 8 -> 7 (forced)",
        "frame 280  20:15  Micah (CS_MicahBell) was insulted -> WON_DISPUTE #1 SADIE_ADLER",
        "frame 280  20:15  draws below 37 -> 36 (forced), below 4 -> 0 (forced)",
        "frame 320  20:15  Micah (CS_MicahBell) was insulted -> PLAYER_THROWN #2 SADIE_ADLER",
        "frame 320  20:15  draws below 18 -> 17 (forced), below 2 -> 0 (forced)",
        "frame 350  20:15  Hosea (CS_hoseamatthews) greeted the group; Hosea (CS_hoseamatthews) "
        "was insulted -> (silent)",
        "frame 380  20:15  Dutch (CS_dutch) was bumped into -> (silent)",
        "frame 380  20:15  draws below 8 -> 0 (forced)",
        "frame 400  02:10  the clock is set to 02:10; Dutch (CS_dutch) was greeted -> "
        "TIME_FOR_BED_ANNOYED #1 SADIE_ADLER",
        "frame 400  02:10  draws below 2 -> 1 (forced), below 3 -> 0 (forced)",
        "frame 430  02:10  Dutch (CS_dutch) greeted the player; Dutch (CS_dutch) was greeted -> "
        "GREET_DUTCH_BEAVER #2 SADIE_ADLER",
        "frame 430  02:10  draws below 2 -> 1 (forced), below 2 -> 1 (forced)",
    };
    // The lists are compared as a whole, so an extra line fails as surely as a missing one.
    // Changing camp.json or the wording of the transcript means changing this list too.
    EXPECT_EQ(Lines(result.out), expected);
}

// Shows what a seed promises: the same seed gives the same output, another seed gives another, and
// a seed on the command line goes before the one in the file.
TEST_F(CliTest, SeedMakesEveryDrawReproducible) {
    // Forty first greetings of strangers with nothing forced: every line and variation is drawn.
    const std::string greetings = simcommand::UnforcedGreetings(40);
    const std::string file = Write("greetings.json", "{" + greetings + "}");
    const Result first = Sim("run " + file + " --seed 7");
    const Result again = Sim("run " + file + " --seed 7");
    const Result other = Sim("run " + file + " --seed 8");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // 40 greetings at 7 lines make 280, which holds only if each greeting is answered with a
    // spoken line. A silent one would lack its playback lines.
    EXPECT_EQ(Lines(first.out).size(), 40U * 7U);  // greeting, draw, 3 playback lines, 2 counts
    EXPECT_EQ(first.out, again.out);
    // This rests on the number of draws: with only one or two, seeds 7 and 8 could happen to
    // choose alike. Keep the count of greetings high if the scenario is changed.
    EXPECT_NE(first.out, other.out);

    // The file's own seed is used when the command gives none, and the command's wins.
    const std::string seeded = Write("seeded.json", "{\"seed\": 7," + greetings + "}");
    // The file's seed 7 must act exactly as --seed 7 did, so its output is held against that of
    // the first run. In the next check the same file is given --seed 8 and must match the run with
    // 8.
    EXPECT_EQ(Sim("run " + seeded).out, first.out);
    EXPECT_EQ(Sim("run " + seeded + " --seed 8").out, other.out);
}

TEST_F(CliTest, AFailedExpectationExitsOneWithTheFirstDifference) {
    const std::string text = R"({
  "peds": {"101": {"name": "Dutch", "model": "CS_dutch"}},
  "frames": [{"frame": 2, "state": {"nearby": ["Dutch"]},
    "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]},
      "draws": [{"bound": 2, "value": 1}, {"bound": 2, "value": 0}]}}],
  "expect": [
    {"frame": 2, "spoken": ["GREET_DUTCH #1 SADIE_ADLER"]}
  ]
})";
    // The seed is given so that the message can be checked with its number: a failure names the
    // seed that is needed to repeat the run.
    const Result result = Sim("run " + Write("fails.json", text) + " --seed 3");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("expectation not met (seed 3)"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("fails.json:7: frame 2, spoken line 1\n"
                              "  expected: GREET_DUTCH #1 SADIE_ADLER\n"
                              "  actual:   GREET_DUTCH_BEAVER #1 SADIE_ADLER\n"),
              std::string::npos)
        << result.err;
}

TEST_F(CliTest, UnusableFilesAreRefusedWithExitTwo) {
    const fs::path huge = Path("huge.json");
    std::ofstream(huge) << "{}";
    // Growing the file gives it the size without writing 17 MiB of text: 17 * 1024 * 1024 is the
    // 17825792 bytes in the message, one MiB over the limit. The message is about the size, not
    // about the padding after the "{}".
    fs::resize_file(huge, 17U * 1024U * 1024U);
    fs::create_directories(Path("folder.json"));
    // The link points at itself, so following it never reaches a file. It must be refused with a
    // reason of its own and not as a missing file.
    fs::create_symlink(Path("loop.json"), Path("loop.json"));
    struct Case {
        std::string path;  // quoted for the command line
        std::string message;
    };
    // Texts with zero bytes are built with an explicit length, since a plain literal would end at
    // the first one. The UTF-32 sample starts with the same FF FE as the UTF-16 one, so it must be
    // told apart by the two zero bytes that follow. In utf8.json the column is 18, the byte after
    // the lead byte \xC3, because that is where the sequence goes wrong.
    const std::vector<Case> cases = {
        {Quoted(Path("missing.json")), "missing.json: no such file"},
        {Quoted(Path("folder.json")), "folder.json: is a directory, not a scenario file"},
        {Write("empty.json", ""), "empty.json: the file is empty"},
        {Quoted(huge), "huge.json: the file is larger than 16 MiB (17825792 bytes)"},
        {Write("syntax.json", "{\n\"frames\": [\n}"),
         "syntax.json:3:1: not valid JSON: expected a JSON value"},
        {Write("field.json", "{\"frames\": [{\"frame\": 1,\n \"state\": {\"ridng\": true}}]}"),
         "field.json:2: frames[0].state.ridng: unknown field \"ridng\"; did you mean \"riding\"?"},
        {Write("binary.json", std::string("\x7f\x45\x4c\x46\0\0", 6)),
         "binary.json:1:1: not valid JSON: expected a JSON value"},
        {Quoted("/dev/null"), "/dev/null: not a regular file"},
        {Quoted(Path("loop.json")), "loop.json: cannot be resolved: a loop of symbolic links"},
        {Write("utf8.json", "{\"name\": \"ok\",\n\"description\": \"\xC3\x28\"}"),
         "utf8.json:2:18: not valid JSON: a text that is not valid UTF-8; save the file as UTF-8"},
        {Write("utf16.json", std::string("\xFF\xFE{\0\n\0}\0", 8)),
         "utf16.json:1: the file is in UTF-16 (little-endian); save it as UTF-8"},
        {Write("utf32.json", std::string("\xFF\xFE\0\0{\0\0\0}\0\0\0", 12)),
         "utf32.json:1: the file is in UTF-32 (little-endian); save it as UTF-8"},
        {Write("backwards.json",
               "{\"frames\": [{\"frame\": 1, \"time\": 20},\n{\"frame\": 30, \"time\": 12}]}"),
         "backwards.json:2: frames[1].time: frame 30 gives the time 12 s, not after the clock in "
         "frame 29"},
        // A name's control characters are shown, not sent to the terminal.
        {Write("escape.json",
               "{\"peds\": {\"7\": {\"name\": \"Red\\u001b[31m\\n\"}},\n"
               "\"frames\": [{\"frame\": 1, \"state\": {\"lockOn\": \"Red\\u001b\"}}]}"),
         "escape.json:2: frames[0].state.lockOn: no ped or entity is named \"Red\\u001b\"; known: "
         "Red\\u001b[31m\\u000a\n"},
    };
    for (const Case& c : cases) {
        const Result result = Sim("run " + c.path);
        EXPECT_EQ(result.exitCode, 2) << c.path;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Empty output shows that the refusal came before the first frame: a file found bad
        // halfway would have left trace lines here.
        EXPECT_TRUE(result.out.empty()) << c.path << ": nothing may run: " << result.out;
        EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
        EXPECT_EQ(simcommand::Lines(result.err).size(), 1U) << result.err;
    }
}

TEST_F(CliTest, WarningsGoToStandardErrorAndLeaveTheExitCode) {
    // Dutch is never put into "nearby", so the bump reported for him draws a warning. The run goes
    // on, and the "silent" expectation is met, which is why the exit code is 0 and not 1.
    const std::string text = R"({
  "peds": {"101": {"name": "Dutch"}},
  "frames": [{"frame": 2, "inputs": {"events": {"Dutch": ["Bump"]}}}],
  "expect": [{"frame": 2, "silent": true}]
})";
    const Result result = Sim("run " + Write("warns.json", text) + " --seed 1");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("brimmaloch-sim: warning: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("warns.json:3: frames[0].inputs.events.Dutch: Dutch is not nearby "
                              "in frame 2"),
              std::string::npos)
        << result.err;
    // A file saved by a Windows editor, with a byte-order mark, plays.
    const Result bom = Sim("run " + Write("bom.json", "\xEF\xBB\xBF" + text));
    EXPECT_EQ(bom.exitCode, 0) << bom.err;
}

// A name with control characters reaches the transcript and the warnings as it is written in
// JSON, never as the characters a terminal would act on.
TEST_F(CliTest, ControlCharactersInNamesAreShownNotSent) {
    const std::string text = R"({
  "peds": {"101": {"name": "Bell\u0007\u001b[2J\u0000", "model": "CS_dutch"}},
  "frames": [{"frame": 2, "inputs": {"events": {"Bell\u0007\u001b[2J\u0000": ["PlayerGreetedPed"]}}},
             {"frame": 3, "state": {"nearby": [101]}}]
})";
    const Result result = Sim("run " + Write("names.json", text) + " --seed 1 --transcript");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The doubled backslashes make this the visible escape, six characters for each control
    // character, and not the character itself.
    const std::string shown = "Bell\\u0007\\u001b[2J\\u0000";
    EXPECT_NE(result.out.find("frame 2  12:00  " + shown + " (CS_dutch) was greeted"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("frame 3  12:00  near: " + shown), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(": " + shown + " is not nearby in frame 2"), std::string::npos)
        << result.err;
    for (const std::string& text : {result.out, result.err}) {
        for (const char c : text) {
            // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 text,
            // would be negative and fail the comparison.
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << text;
        }
    }
}

// Pins the number of entries and samples the first, the tenth and the last. The number after the
// list's name is a position within that list, starting from 0 again at howsItGoingLines. The
// variations are a list and not a count: the last entry has 2,3,4 and no 1.
TEST_F(CliTest, CatalogueListsEveryEntryInBuildOrder) {
    const Result result = Sim("catalogue");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 209U);
    EXPECT_EQ(lines.front(), "greetLines 0 GREET_ARTHUR_SITDOWN SADIE_ADLER 1,2,3,4,5");
    EXPECT_EQ(lines[9], "howsItGoingLines 0 HOWS_IT_GOING SADIE_ADLER 1,2,3");
    EXPECT_EQ(lines.back(), "bumpLines 1 BUMP_PLAYER SADIE_ADLER_ES 2,3,4");
    EXPECT_EQ(Sim("--catalogue").out, result.out);
    // A listing cut short by a full standard output is no listing.
    for (const char* arguments : {"catalogue", "--catalogue", "--help", "run --help"}) {
        // On Linux a write to /dev/full fails with "no space left on device". Output is buffered,
        // so the command can learn of the failure as late as its last flush and must still turn it
        // into exit code 2.
        const Result full = Sim(arguments, "/dev/full");
        EXPECT_EQ(full.exitCode, 2) << arguments;
        EXPECT_EQ(full.err,
                  "brimmaloch-sim: standard output: cannot be written: No space left on device\n")
            << arguments;
    }
}

TEST_F(CliTest, HelpAndBadCommandLines) {
    for (const char* arguments : {"--help", "run --help", "catalogue --help"}) {
        const Result result = Sim(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments;
        EXPECT_NE(result.out.find("Usage:"), std::string::npos) << arguments;
    }
    EXPECT_NE(Sim("run --help").out.find("--transcript"), std::string::npos);
    // Four kinds of misuse: no command, a command without its file, an unknown command, and
    // options with a value or a pairing that is refused.
    for (const char* arguments :
         {"", "run", "fly", "run x.json --seed -4", "run x.json --calls --transcript"}) {
        EXPECT_EQ(Sim(arguments).exitCode, 2) << arguments;
    }
}

// Refused before anything runs, with exit code 2 and the tool's own prefix, the command-line
// library's messages too; the scenario is never written over, not even through a link.
TEST_F(CliTest, CommandLinesThatCannotBeUsedAreRefusedWithTheReason) {
    const std::string scenario = Write("s.json", "{\"frames\": [{\"frame\": 3}]}");
    const std::string before = simcommand::ReadWhole(Path("s.json"));
    // A second name for the scenario, with the ending a timeline would have. Comparing the two
    // paths as text would not notice that they are one file.
    fs::create_symlink(Path("s.json"), Path("link.svg"));
    struct Case {
        std::string arguments;
        std::string message;
    };
    // The '' arguments reach the command as empty texts, which is different from leaving them out:
    // "run ''" gets its own advice, a bare "run" the library's "SCENARIO is required". The
    // "./s.json" spelling and the link must both be recognised as the scenario. Unexpected
    // arguments are joined by spaces without quotes, so 'b c' is shown as b c.
    const std::vector<Case> cases = {
        {"run " + scenario + " --timeline " + scenario,
         "brimmaloch-sim: --timeline " + Path("s.json").string() +
             ": that is the scenario file; give another file"},
        {"run " + scenario + " --timeline " + Quoted(Path("link.svg")),
         ": that is the scenario file"},
        {"run " + scenario + " --timeline " + Quoted(Path(".") / "s.json"),
         ": that is the scenario file"},
        {"run " + scenario + " --timeline ''",
         "brimmaloch-sim: --timeline: give the SVG file to write"},
        {"run " + scenario + " --log ''",
         "brimmaloch-sim: --log: give the file to write the log into, e.g. --log run.log"},
        {"run " + scenario + " --record ''", "brimmaloch-sim: --record: give the recording"},
        {"run " + scenario + " --ini ''", "brimmaloch-sim: --ini: give the settings file"},
        {"import " + scenario + " -o ''", "brimmaloch-sim: -o: give the scenario file to write"},
        {"--catalogue run " + scenario, "brimmaloch-sim: run excludes --catalogue"},
        {"catalogue all", "brimmaloch-sim: The following argument was not expected: all"},
        {"catalogue a 'b c' d",
         "brimmaloch-sim: The following arguments were not expected: a b c d\n"},
        {"run " + scenario + " two three",
         "brimmaloch-sim: The following arguments were not expected: two three\n"},
        {"", "brimmaloch-sim: give a command: run, replay, import or catalogue\n"},
        {"run ''",
         "brimmaloch-sim: run: give the scenario file to play, e.g. brimmaloch-sim run "
         "scenarios/ride.json"},
        {"replay ''", "brimmaloch-sim: replay: give the recording to play"},
        {"import '' -o " + Quoted(Path("out.json")),
         "brimmaloch-sim: import: give the recording to write out"},
        {"run " + scenario + " --colour",
         "brimmaloch-sim: The following argument was not expected"},
        {"run", "brimmaloch-sim: SCENARIO is required"},
    };
    for (const Case& c : cases) {
        const Result result = Sim(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.arguments;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << "\n"
                                                                 << result.err;
        EXPECT_TRUE(result.out.empty()) << c.arguments << ": " << result.out;
    }
    // Checked after the whole table, so it covers each attempt to use the scenario as an output
    // file: a command that opened its output before refusing would have emptied it.
    EXPECT_EQ(simcommand::ReadWhole(Path("s.json")), before);
}

}  // namespace
