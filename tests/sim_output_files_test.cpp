// The files brimmaloch-sim writes (--timeline, --log, --record, import's -o), as a modder names
// them: never one another or a file the command reads, by any name or link; written whole or not
// at all, so that a refused or failed command leaves every file as it was; streams such as
// /dev/stdout written as they are, and a failed write an error.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "game/record/recording_format.h"
#include "tests/sim_command.h"

namespace {

namespace fs = std::filesystem;
using simcommand::Quoted;
using simcommand::ReadWhole;
using simcommand::Result;

// A scratch folder as a modder's might hold it: a scenario, settings, earlier outputs, a folder,
// and other names for some of them.
class SimOutputFilesTest : public simcommand::SimCommandTest {
protected:
    void SetUp() override {
        SimCommandTest::SetUp();
        Write("s.json", ReadWhole(std::string(BRIMMALOCH_SCENARIO_DIR) + "/ride.json"));
        Write("Brimmaloch.ini", "[Voice]\nRiding = false\n");
        Write("keep.svg", "precious\n");
        Write("keep.bmrec", "an earlier recording\n");
        Write("bad.json", "{\"frames\": [\n");
        Write("session.dat", std::string(recording::kMagic.begin(), recording::kMagic.end()));
        fs::create_directories(Path("sub"));
        fs::create_hard_link(Path("keep.bmrec"), Path("hard.log"));
        fs::create_symlink(Path("keep.bmrec"), Path("soft.log"));
        fs::create_hard_link(Path("s.json"), Path("scenario.svg"));
        fs::create_symlink(Path("new.svg"), Path("dangling.svg"));
    }

    struct Refusal {
        std::string arguments;
        std::string message;  // in the one line on standard error
    };

    // Each command is refused with exit 2 before it plays or writes anything: every file is as
    // it was, and no file appears.
    void ExpectRefused(const std::vector<Refusal>& cases) const {
        const std::map<std::string, std::string> before = Snapshot();
        for (const Refusal& c : cases) {
            SCOPED_TRACE(c.arguments);
            const Result result = Sim(c.arguments);
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_EQ(simcommand::Lines(result.err).size(), 1U) << result.err;
            EXPECT_EQ(result.err.rfind("brimmaloch-sim: ", 0), 0U) << result.err;
            EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
            EXPECT_TRUE(result.out.empty()) << result.out;
            EXPECT_EQ(Snapshot(), before);
        }
    }

    // A file of the scratch folder, quoted for the command line.
    std::string Q(const std::string& name) const { return Quoted(Path(name)); }

    // Every name in the scratch folder with what it holds (a link: where it leads), but the
    // command's own standard output and error.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_)) {
            const std::string name = entry.path().lexically_relative(dir_).string();
            if (name == "stdout.txt" || name == "stderr.txt") {
                continue;
            }
            files[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                          : entry.is_regular_file() ? ReadWhole(entry.path())
                          : entry.is_fifo()         ? "(pipe)"
                                                    : "(folder)";
        }
        return files;
    }
};

TEST_F(SimOutputFilesTest, NoOutputWritesOverAnotherOrAnInputByAnyName) {
    const std::string dir = dir_.string() + "/";
    const std::string run = "run " + Q("s.json") + " --seed 1 ";
    // The refusal of `option name` as writing over `role`.
    const auto Over = [&dir](const std::string& option, const std::string& name,
                             const std::string& role) {
        return option + " " + dir + name + ": that is " + role + "; give another file";
    };
    ExpectRefused({
        {run + "--record " + Q("keep.bmrec") + " --timeline " + Q("keep.bmrec"),
         Over("--record", "keep.bmrec", "the --timeline file")},
        {run + "--record " + Q("keep.bmrec") + " --log " + Q("keep.bmrec"),
         Over("--record", "keep.bmrec", "the --log file")},
        // A hard link and a symbolic link to the recording.
        {run + "--record " + Q("keep.bmrec") + " --log " + Q("hard.log"),
         Over("--record", "keep.bmrec", "the --log file")},
        {run + "--log " + Q("soft.log") + " --record " + Q("keep.bmrec"),
         Over("--record", "keep.bmrec", "the --log file")},
        {run + "--timeline " + Q("scenario.svg"),
         Over("--timeline", "scenario.svg", "the scenario file")},
        {run + "--ini " + Q("Brimmaloch.ini") + " --record " + Q("Brimmaloch.ini"),
         Over("--record", "Brimmaloch.ini", "the --ini file")},
        // Files still to be made, by two spellings of one name and through a link.
        {run + "--log " + Q("new.txt") + " --timeline " + Q("sub/../new.txt"),
         Over("--log", "new.txt", "the --timeline file")},
        {run + "--timeline " + Q("new.svg") + " --log " + Q("dangling.svg"),
         Over("--log", "dangling.svg", "the --timeline file")},
        // A recording is a recording, in replay and import alike.
        {"replay " + Q("keep.bmrec") + " --timeline " + Q("hard.log"),
         Over("--timeline", "hard.log", "the recording")},
        {"import " + Q("soft.log") + " -o " + Q("keep.bmrec"),
         Over("-o", "keep.bmrec", "the recording")},
    });
}

TEST_F(SimOutputFilesTest, FilesTheCommandCannotUseAreRefusedWithTheirRole) {
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    const std::string dir = dir_.string() + "/";
    const std::string run = "run " + Q("s.json") + " --seed 1 --timeline " + Q("keep.svg") + " ";
    ExpectRefused({
        {run + "--ini " + Q("missing.ini"), "--ini " + dir + "missing.ini: no such file"},
        {run + "--ini " + Q("sub"), "--ini " + dir + "sub: is a folder, not a settings file"},
        {run + "--log " + Q("bad/dir"),
         "--log " + dir + "bad/dir: cannot be written: there is no folder " + dir + "bad"},
        {run + "--log " + Q("keep.svg/x"),
         "--log " + dir + "keep.svg/x: cannot be written: " + dir + "keep.svg is not a folder"},
        {run + "--record " + Q("sub"), "--record " + dir + "sub: is a folder; give a file in it"},
        {"replay " + Q("keep.bmrec") + " --timeline " + Q("sub"),
         "--timeline " + dir + "sub: is a folder; give a file in it"},
        {"import " + Q("keep.bmrec") + " -o " + Q("sub"),
         "-o " + dir + "sub: is a folder; give a file in it"},
        // A recording given to run, by its name or by its first bytes.
        {"run " + Q("keep.bmrec") + " --timeline " + Q("keep.svg"),
         dir +
             "keep.bmrec: is a recording, not a scenario file; play it with: brimmaloch-sim "
             "replay " +
             dir + "keep.bmrec"},
        {"run " + Q("session.dat"),
         dir +
             "session.dat: is a recording, not a scenario file; play it with: brimmaloch-sim "
             "replay " +
             dir + "session.dat"},
        // What the readers refuse writes nothing either.
        {"run " + Q("bad.json") + " --timeline " + Q("keep.svg") + " --log " + Q("new.log"),
         dir + "bad.json:2:1: not valid JSON"},
        {"replay " + Q("keep.bmrec") + " --timeline " + Q("keep.svg"),
         dir + "keep.bmrec: bad recording at byte 0"},
        // A named pipe to read, which no program may ever write, is not waited on.
        {"run " + Q("pipe") + " --timeline " + Q("keep.svg"), dir + "pipe: not a regular file"},
        {"replay " + Q("pipe"), dir + "pipe: not a regular file"},
        {"import " + Q("pipe") + " -o " + Q("new.json"), dir + "pipe: not a regular file"},
        {run + "--ini " + Q("pipe"), "--ini " + dir + "pipe: not a regular file"},
    });
}

// A write that fails after the run (a full disk) exits 2, and no file the run was to write is
// made or replaced: what was written aside is removed.
TEST_F(SimOutputFilesTest, AFailedWriteExitsTwoAndLeavesEveryFile) {
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    const std::map<std::string, std::string> before = Snapshot();
    const std::string run = "run " + Q("s.json") + " --seed 1 --timeline " + Q("keep.svg") +
                            " --record " + Q("new.bmrec") + " ";
    struct Case {
        std::string arguments;
        fs::path standardOutput;  // empty: a file of the test's own
        std::string message;
    };
    const std::vector<Case> cases = {
        {run + "--log /dev/full",
         {},
         "--log /dev/full: cannot be written: No space left on device"},
        {run + "--log " + Q("soft.log"), "/dev/full", "standard output: cannot be written"},
        // A named pipe that nothing reads is not waited on.
        {run + "--log " + Q("pipe"),
         {},
         "--log " + Path("pipe").string() + ": cannot be written: a named pipe that nothing reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result result = Sim(c.arguments, c.standardOutput);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, "brimmaloch-sim: " + c.message + "\n");
        EXPECT_EQ(Snapshot(), before);
    }
}

// A run that writes its files replaces each whole, through links, keeping the file's
// permissions, and leaves nothing else behind; streams get theirs after what the run printed.
TEST_F(SimOutputFilesTest, WrittenFilesReplaceTheirTargetsAndStreamsTakeTheirs) {
    const std::string scenario = Q("s.json") + " --seed 1";
    fs::permissions(Path("keep.svg"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::map<std::string, std::string> expected = Snapshot();
    const Result run = Sim("run " + scenario + " --timeline " + Q("keep.svg") + " --log " +
                           Q("soft.log") + " --record " + Q("dangling.svg"));
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::map<std::string, std::string> after = Snapshot();
    EXPECT_EQ(after.at("keep.svg").rfind("<?xml", 0), 0U);
    EXPECT_EQ(fs::status(Path("keep.svg")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The log went where the link leads; the link stays, and the file's other name keeps the
    // file it named.
    EXPECT_NE(after.at("keep.bmrec").find("\nunloaded after "), std::string::npos);
    EXPECT_EQ(after.at("hard.log"), "an earlier recording\n");
    // The recording went to the file the dangling link names, made now.
    EXPECT_EQ(after.at("new.svg").rfind(
                  std::string(recording::kMagic.begin(), recording::kMagic.end()), 0),
              0U);
    for (const char* written : {"keep.svg", "keep.bmrec", "new.svg"}) {
        expected[written] = after.at(written);
    }
    EXPECT_EQ(after, expected) << "nothing but the three files changes";

    // To standard output after the trace, to standard error after the messages, and into
    // /dev/null: the same files.
    const Result streams = Sim("run " + scenario + " --timeline /dev/stdout --log /dev/stderr" +
                               " --record /dev/null");
    ASSERT_EQ(streams.exitCode, 0) << streams.err;
    const Result plain = Sim("run " + scenario);
    EXPECT_EQ(streams.out, plain.out + after.at("keep.svg"));
    EXPECT_EQ(streams.err, after.at("keep.bmrec"));
}

// A named pipe with a reader takes the log as a stream; names as long as a folder takes (to 255
// bytes) are written beside themselves under hidden names that fit too.
TEST_F(SimOutputFilesTest, PipesAndTheLongestNamesAreWritten) {
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    // The reader is there before the command starts (a spare writer keeps the pipe open until
    // the command has ended), so the command never finds the pipe without one.
    const int readEnd = open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    const int spareWriter = open(Path("pipe").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(spareWriter, 0);
    ASSERT_EQ(fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) & ~O_NONBLOCK), 0);
    std::string piped;
    std::thread reader([readEnd, &piped] {
        char buffer[4096];
        for (ssize_t got; (got = read(readEnd, buffer, sizeof buffer)) > 0;) {
            piped.append(buffer, static_cast<std::size_t>(got));
        }
    });
    const Result result = Sim("run " + Q("s.json") + " --seed 1 --log " + Q("pipe"));
    close(spareWriter);
    reader.join();
    close(readEnd);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(piped.find("\nunloaded after "), std::string::npos) << piped;

    for (const size_t length : {239U, 250U, 255U}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".log";
        for (const char* target : {"made", "replaced"}) {
            SCOPED_TRACE(target);
            const Result run = Sim("run " + Q("s.json") + " --seed 1 --log " + Q(name));
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NE(ReadWhole(Path(name)).find("\nunloaded after "), std::string::npos);
        }
        fs::remove(Path(name));
    }
    // Nothing left behind under a hidden name.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
        EXPECT_NE(entry.path().filename().string().rfind('.', 0), 0U) << entry.path();
    }
}

// An --ini far past the 64 KiB the plugin reads (2 GiB, sparse) is not read into memory: the
// plugin says it is too large, and the command takes no more memory than with a small one.
TEST_F(SimOutputFilesTest, AHugeSettingsFileIsNotReadIntoMemory) {
    const fs::path huge = Path("huge.ini");
    { std::ofstream(huge) << "[Voice]\nRiding = false\n"; }
    fs::resize_file(huge, uintmax_t{2} * 1024 * 1024 * 1024);
    // The most the run held in memory at once, in kilobytes, and its log.
    const auto run = [this](const fs::path& ini, long& kilobytes) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int out = open(Path("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
            execl(BRIMMALOCH_SIM_PATH, BRIMMALOCH_SIM_PATH, "run", Path("s.json").c_str(), "--seed",
                  "1", "--ini", ini.c_str(), "--log", Path("run.log").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        ASSERT_EQ(wait4(child, &status, 0, &usage), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        kilobytes = usage.ru_maxrss;
    };
    long small = 0;
    Write("small.ini", "[Voice]\nGreetings = true\n");
    run(Path("small.ini"), small);
    long large = 0;
    run(huge, large);
    EXPECT_NE(ReadWhole(Path("run.log")).find("larger than 64 KiB and is not read"),
              std::string::npos);
    // Each count starts from this process's own size, which the child had until its exec.
    EXPECT_LT(large, small + 16L * 1024L) << "kilobytes in memory; with a small file " << small;
}

}  // namespace
