// The command-line values of brimmaloch-sim, each checked by one CLI11 validator: a seed as a
// scenario file's "seed" takes it, which brimmaloch-loader takes too (its --seed and --hostile),
// and a range of frames (the loader's own --frames is a count of the hostile game's frames).
//
// A refused value ends the parse with the whole message, naming the option and the value as the
// user wrote them: `--seed "007": a seed is a whole number from 0 to ...`. Header only: the
// loader links no simulator code.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>
#include <utility>

#include "sim/scenario/scenario_seed.h"

namespace sim {

// A value the command cannot take. Not a CLI::ValidationError: CLI11 would put its own words
// around the message.
struct RefusedValue : CLI::ParseError {
    explicit RefusedValue(const std::string& message)
        : CLI::ParseError("RefusedValue", message, CLI::ExitCodes::ValidationError) {}
};

inline bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A whole number from 0 to kScenarioSeedMax, written in decimal as JSON writes one: no sign, no
// leading zero, no fraction or exponent. `option` names the option in the message.
inline CLI::Validator SeedRule(const std::string& option = "--seed") {
    return CLI::Validator(
        [option](std::string& text) {
            const bool taken = AllDigits(text) && (text.size() == 1 || text[0] != '0') &&
                               text.size() <= 19 && std::stoull(text) <= kScenarioSeedMax;
            if (!taken) {
                throw RefusedValue(option + " \"" + text +
                                   "\": a seed is a whole number from 0 to " +
                                   std::to_string(kScenarioSeedMax) +
                                   ", written in decimal, as the file's \"seed\" takes");
            }
            return std::string();
        },
        "", "seed");
}

// "FIRST-LAST": two frame numbers from 1, FIRST at most LAST.
inline std::pair<int, int> FrameRange(const std::string& text) {
    const size_t dash = text.find('-');
    const std::string first = dash == std::string::npos ? "" : text.substr(0, dash);
    const std::string last = dash == std::string::npos ? "" : text.substr(dash + 1);
    if (!AllDigits(first) || !AllDigits(last) || first.size() > 9 || last.size() > 9) {
        return {0, 0};
    }
    return {std::stoi(first), std::stoi(last)};
}

inline CLI::Validator FramesRule() {
    return CLI::Validator(
        [](std::string& text) {
            const std::pair<int, int> range = FrameRange(text);
            if (range.first < 1 || range.second < range.first) {
                throw RefusedValue("--frames \"" + text +
                                   "\": give FIRST-LAST, two frame numbers from 1 with FIRST at "
                                   "most LAST, e.g. --frames 100-200");
            }
            return std::string();
        },
        "", "frames");
}

}  // namespace sim
