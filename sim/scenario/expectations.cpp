/*
 * Checks a finished run against its scenario and words the first thing that went wrong. The run is
 * first copied frame by frame into a RunRecord; the expectation check then reads those copies, so
 * a frame that was not taken counts as one without output. Both sides of a comparison are brought
 * to plain text, which lets one routine compare trace lines and spoken lines alike. The forced
 * draws are checked apart from this, straight from the World and not from the record. Both checks
 * give back nothing when they find no difference.
 */
#include "sim/scenario/expectations.h"

#include <algorithm>

namespace sim {
namespace {

// One line of output with the frame it came from.
struct Produced {
    int frame;
    std::string text;
};

// Joins the lines of the whole range into one list, in frame order. The borders between frames are
// lost for the comparison: with A in frame 3 and B in frame 5, a range of 3 to 5 yields A, B, and
// an expectation of A, B holds whichever frames said them.
std::vector<Produced> Collect(const Scenario& scenario, const RunRecord& record,
                              const Expectation& expectation, bool trace) {
    std::vector<Produced> lines;
    for (int number = expectation.firstFrame; number <= expectation.lastFrame; ++number) {
        const FrameOutput* output = record.Frame(number);
        if (output == nullptr) {
            continue;
        }
        if (trace) {
            for (const std::string& line : output->trace) {
                lines.push_back({number, line});
            }
        } else {
            for (const SpokenLine& spoken : output->spoken) {
                lines.push_back({number, DescribeSpoken(scenario, spoken)});
            }
        }
    }
    return lines;
}

std::string Frames(const Expectation& expectation) {
    if (expectation.firstFrame == expectation.lastFrame) {
        return "frame " + std::to_string(expectation.firstFrame);
    }
    return "frames " + std::to_string(expectation.firstFrame) + " to " +
           std::to_string(expectation.lastFrame);
}

std::optional<ExpectationFailure> Compare(const Scenario& scenario, const Expectation& expectation,
                                          const std::vector<std::string>& expected,
                                          const std::vector<Produced>& actual, const char* kind) {
    // The longer of the two lengths, so that a missing or surplus line at the end also counts as a
    // difference. With both lists empty the loop does not run and the expectation holds.
    const size_t count = std::max(expected.size(), actual.size());
    for (size_t index = 0; index < count; ++index) {
        const bool haveExpected = index < expected.size();
        const bool haveActual = index < actual.size();
        if (haveExpected && haveActual && expected[index] == actual[index].text) {
            continue;
        }
        ExpectationFailure failure;
        // A line that did not come has no frame of its own. It is put at the end of the range,
        // since until then it could still have come; CheckExpectations ranks failures by this
        // number.
        failure.frame = haveActual ? actual[index].frame : expectation.lastFrame;
        std::string where = scenario.file + ":" + std::to_string(expectation.fileLine) + ": ";
        if (expected.empty() && !haveExpected && std::string(kind) == "spoken") {
            where += "nothing should be said in " + Frames(expectation) + ", but frame " +
                     std::to_string(failure.frame) + " says a line";
        } else {
            where += (haveActual ? "frame " + std::to_string(failure.frame) : Frames(expectation)) +
                     ", " + kind + " line " + std::to_string(index + 1);
            // The range is added when one frame of a wider range was named. Without an actual
            // line, the text above already gives the range.
            if (expectation.firstFrame != expectation.lastFrame && haveActual) {
                where += " (expected in " + Frames(expectation) + ")";
            }
        }
        failure.message =
            where +
            "\n  expected: " + (haveExpected ? expected[index] : std::string("(no more lines)")) +
            "\n  actual:   " + (haveActual ? actual[index].text : std::string("(no more lines)"));
        return failure;
    }
    return std::nullopt;
}

// "showcase.json:14: " for a draw from a file, "" for one forced by a test.
std::string DrawPlace(const Scenario& scenario, const ForcedDraw& draw) {
    return draw.fileLine > 0 ? scenario.file + ":" + std::to_string(draw.fileLine) + ": " : "";
}

// "1 below 4 (given in frame 30)" (the frame only for a draw from a file).
std::string DrawWords(const ForcedDraw& draw) {
    std::string words = std::to_string(draw.value) + " below " + std::to_string(draw.bound);
    if (draw.frame > 0) {
        words += " (given in frame " + std::to_string(draw.frame) + ")";
    }
    return words;
}

}  // namespace

std::optional<ExpectationFailure> CheckForcedDraws(const Scenario& scenario, const World& world) {
    // A mismatch is told ahead of leftover draws, even when the run has both.
    if (!world.DrawMismatches().empty()) {
        const DrawMismatch& mismatch = world.DrawMismatches().front();
        ExpectationFailure failure;
        failure.frame = mismatch.frame;
        failure.message = DrawPlace(scenario, mismatch.forced) + "frame " +
                          std::to_string(mismatch.frame) + ": the plugin draws below " +
                          std::to_string(mismatch.pluginBound) + ", but the next forced draw is " +
                          DrawWords(mismatch.forced);
        // A draw below 4 gives 0 to 3, so a forced "4 below 4" cannot be met even though the
        // plugin's bound may be 4 too. The extra words tell this case from one of differing
        // bounds.
        if (mismatch.forced.value >= mismatch.forced.bound) {
            failure.message += ", a value not below its bound";
        }
        failure.message += "; the draw was taken from the seed instead";
        return failure;
    }
    if (!world.UnusedDraws().empty()) {
        const ForcedDraw& unused = world.UnusedDraws().front();
        ExpectationFailure failure;
        failure.frame = world.frame;
        const size_t count = world.UnusedDraws().size();
        failure.message = DrawPlace(scenario, unused) + "the forced draw " + DrawWords(unused) +
                          " is never used: the run ends in frame " + std::to_string(world.frame) +
                          " with " + std::to_string(count) +
                          (count == 1 ? " forced draw" : " forced draws") + " left over";
        return failure;
    }
    return std::nullopt;
}

// Frame numbers count from 1. Taking frame 5 first makes room for five records and leaves 1 to 4
// empty; taking a frame again replaces what was stored for it.
void RunRecord::Take(const World& world, int number) {
    if (number < 1) {
        return;
    }
    if (frames.size() < static_cast<size_t>(number)) {
        frames.resize(static_cast<size_t>(number));
    }
    // Bound after the resize, which may move the elements and would leave an earlier reference
    // dangling.
    FrameOutput& output = frames[static_cast<size_t>(number - 1)];
    output.trace = world.TraceOfFrame(number);
    output.spoken.clear();
    for (const SpokenLine& spoken : world.Spoken()) {
        if (spoken.frame == number) {
            output.spoken.push_back(spoken);
        }
    }
}

// The pointer leads into the vector, so a later Take that grows it makes the pointer invalid.
const FrameOutput* RunRecord::Frame(int number) const {
    if (number < 1 || static_cast<size_t>(number) > frames.size()) {
        return nullptr;
    }
    return &frames[static_cast<size_t>(number - 1)];
}

std::optional<ExpectationFailure> CheckExpectations(const Scenario& scenario,
                                                    const RunRecord& record) {
    std::optional<ExpectationFailure> first;
    const auto keepEarliest = [&first](std::optional<ExpectationFailure> failure) {
        // The strict comparison keeps the failure found first when two share a frame: file order
        // decides, and trace comes before spoken within one expectation.
        if (failure && (!first || failure->frame < first->frame)) {
            first = std::move(failure);
        }
    };
    for (const Expectation& expectation : scenario.expectations) {
        if (expectation.trace) {
            keepEarliest(Compare(scenario, expectation, *expectation.trace,
                                 Collect(scenario, record, expectation, true), "trace"));
        }
        if (expectation.spoken) {
            // Both sides worded alike: a listener written by handle or by name is the same ped.
            std::vector<std::string> expected;
            for (const SpokenLine& line : *expectation.spoken) {
                expected.push_back(DescribeSpoken(scenario, line));
            }
            keepEarliest(Compare(scenario, expectation, expected,
                                 Collect(scenario, record, expectation, false), "spoken"));
        }
    }
    return first;
}

}  // namespace sim
