// What reading Brimmaloch.ini costs at a story's load or a reload, for the worst files a player
// can leave beside the .asi: 64 KiB, the most the plugin reads, of lines that are each a problem.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "plugin/settings.h"

namespace {

// Whole lines from `line(index)` until the next would pass 64 KiB.
template <typename Line>
std::string FileOfLines(std::string text, Line line) {
    for (size_t index = 0;; ++index) {
        const std::string next = line(index);
        if (text.size() + next.size() > kMaxSettingsFileBytes) {
            return text;
        }
        text += next;
    }
}

// What ReadSettingsFile does with the text, but the file and the log: the read, each named
// problem as its log line, and the count of the rest.
void ReadWorstFile(benchmark::State& state, const std::string& text) {
    size_t problems = 0;
    for (auto _ : state) {
        const SettingsRead read = ParseSettings(text, Settings{});
        size_t logged = 0;
        for (const SettingsProblem& problem : read.problems) {
            logged += DescribeProblem(problem).size();
        }
        logged += DescribeProblemsNotNamed(read).size();
        benchmark::DoNotOptimize(logged);
        problems = read.problems.size() + read.problemsNotNamed;
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["problems"] = static_cast<double>(problems);
}

void UnknownKeys(benchmark::State& state) {
    static const std::string text = FileOfLines(
        "[Voice]\n", [](size_t index) { return "Unknown" + std::to_string(index) + " = true\n"; });
    ReadWorstFile(state, text);
}

void DuplicateKeys(benchmark::State& state) {
    static const std::string text =
        FileOfLines("[Voice]\n", [](size_t) { return std::string("Riding = true\n"); });
    ReadWorstFile(state, text);
}

void OneLongLine(benchmark::State& state) {
    static const std::string text =
        "[General]\nToggleKey" + std::string(kMaxSettingsFileBytes - 30, 'x') + " = F9\n";
    ReadWorstFile(state, text);
}

void UnclosedSections(benchmark::State& state) {
    static const std::string text = FileOfLines("", [](size_t index) {
        return index % 2 == 0 ? std::string("[Voice\n") : std::string("Riding = false\n");
    });
    ReadWorstFile(state, text);
}

void UnknownSections(benchmark::State& state) {
    static const std::string text =
        FileOfLines("", [](size_t index) { return "[Section" + std::to_string(index) + "]\n"; });
    ReadWorstFile(state, text);
}

}  // namespace

BENCHMARK(UnknownKeys)->Name("ReadSettings/UnknownKeys")->Unit(benchmark::kMillisecond);
BENCHMARK(DuplicateKeys)->Name("ReadSettings/DuplicateKeys")->Unit(benchmark::kMillisecond);
BENCHMARK(OneLongLine)->Name("ReadSettings/OneLongLine")->Unit(benchmark::kMillisecond);
BENCHMARK(UnclosedSections)->Name("ReadSettings/UnclosedSections")->Unit(benchmark::kMillisecond);
BENCHMARK(UnknownSections)->Name("ReadSettings/UnknownSections")->Unit(benchmark::kMillisecond);
