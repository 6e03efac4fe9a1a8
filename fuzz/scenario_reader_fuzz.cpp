// libFuzzer target: the scenario reader on arbitrary bytes, as a modder's hand-written file may
// hold them. Every refusal must be the reader's own ScenarioError; any other exception, a crash,
// a leak or a hang is a fault. Seed files: fuzz/scenario_corpus/.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "sim/scenario/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const sim::Scenario scenario = sim::ParseScenario(text, "fuzz.json");
        // What a read scenario is asked for when it is played and told.
        for (int number = 1; number <= scenario.lastFrame && number <= 64; ++number) {
            static_cast<void>(sim::DescribeHappenings(scenario, number));
        }
    } catch (const sim::ScenarioError&) {
        // The reader refused the file, with its own message.
    } catch (const std::exception& error) {
        std::fprintf(stderr, "not the reader's own refusal: %s\n", error.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "not the reader's own refusal: an unknown exception\n");
        std::abort();
    }
    return 0;
}
