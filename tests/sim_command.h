// Runs the built brimmaloch-sim as a modder does, in a scratch directory of the test's own, and
// keeps its exit code, standard output and standard error.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace simcommand {

namespace fs = std::filesystem;

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Leaves out the one-time notice AddressSanitizer itself prints at the script fibre's first
// switch: it is not the command's.
inline std::string WithoutSanitizerNotice(std::string err) {
    const std::size_t notice = err.find("WARNING: ASan doesn't fully support makecontext");
    if (notice != std::string::npos) {
        const std::size_t lineStart = err.rfind('\n', notice);
        const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
        const std::size_t lineEnd = err.find('\n', notice);
        err.erase(from, lineEnd == std::string::npos ? std::string::npos : lineEnd + 1 - from);
    }
    return err;
}

// The fields of a scenario file, without its braces, in which `count` strangers are greeted for
// the first time, one a frame from frame 2, with nothing forced: every line and variation is
// drawn from the seed.
inline std::string UnforcedGreetings(int count) {
    std::string frames;
    std::string peds;
    for (int index = 0; index < count; ++index) {
        const std::string handle = std::to_string(300 + index);
        peds += (index > 0 ? ", " : "") + ("\"" + handle + "\": {}");
        frames +=
            (index > 0 ? ",\n" : "") +
            ("{\"frame\": " + std::to_string(index + 2) + ", \"state\": {\"nearby\": [" + handle +
             "]}, \"inputs\": {\"events\": {\"" + handle + "\": [\"PlayerGreetedPed\"]}}}");
    }
    return "\"peds\": {" + peds + "},\n\"frames\": [\n" + frames + "]";
}

// A path quoted for the command line.
inline std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

class SimCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test runs at once (two build trees, two checkouts) apart.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ =
            fs::temp_directory_path() / ("brimmaloch_simcommand_" + std::to_string(getpid()) + "_" +
                                         std::string(test->test_suite_name()) + "_" + test->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A file in the scratch directory, quoted for the command line.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return Quoted(dir_ / name);
    }
    fs::path Path(const std::string& name) const { return dir_ / name; }

    // Standard output goes to `outFile` when one is given (Result::out is then what it holds).
    Result Sim(const std::string& arguments, fs::path outFile = {}) const {
        if (outFile.empty()) {
            outFile = dir_ / "stdout.txt";
        }
        const fs::path errFile = dir_ / "stderr.txt";
        const std::string command = std::string("'") + BRIMMALOCH_SIM_PATH + "' " + arguments +
                                    " >'" + outFile.string() + "' 2>'" + errFile.string() + "'";
        const int status = std::system(command.c_str());
        Result result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = fs::is_regular_file(outFile) ? ReadWhole(outFile) : "";
        result.err = WithoutSanitizerNotice(ReadWhole(errFile));
        return result;
    }

    static std::string Bundled(const std::string& name) {
        return std::string("'") + BRIMMALOCH_SCENARIO_DIR + "/" + name + "'";
    }

    fs::path dir_;
};

}  // namespace simcommand
