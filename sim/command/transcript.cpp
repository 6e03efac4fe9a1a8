#include "sim/command/transcript.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "behaviour/lock_on.h"
#include "sim/command/visible_text.h"

namespace sim {
namespace {

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

// "frame 30  20:15  ", the head of every line of a frame.
std::string Head(const World& world, int number) {
    // Three ints of full width still fit: 6 + 11 + 2 + 11 + 1 + 11 + 2 makes 44 characters, and
    // the terminator.
    char head[48];
    std::snprintf(head, sizeof head, "frame %d  %02d:%02d  ", number,
                  static_cast<int>(world.state.hour), static_cast<int>(world.state.minute));
    return head;
}

}  // namespace

std::optional<std::string> TranscriptLine(const Scenario& scenario, int number, const World& world,
                                          const FrameOutput& output, const PluginFrame& plugin) {
    std::string happened = DescribeHappenings(scenario, number);
    if (plugin.restarted) {
        // As on a story load: the script runs again from its start, and reads the settings.
        happened =
            "the script starts again (by Quillith)" + (happened.empty() ? "" : "; " + happened);
    }
    if (happened.empty() && output.spoken.empty() && plugin.keyAnswers.empty() &&
        plugin.cuts.empty()) {
        return std::nullopt;
    }
    if (happened.empty()) {
        // Nothing new in the world: the line comes from what is still going on.
        std::vector<std::string> held(world.state.controlsHeld.begin(),
                                      world.state.controlsHeld.end());
        happened = held.empty() ? "..." : "still holds " + Join(held, ", ");
    }
    // Her keys are answered between frames, before the frame's lines.
    std::vector<std::string> said = plugin.keyAnswers;
    for (const SpokenLine& spoken : output.spoken) {
        said.push_back(DescribeSpoken(scenario, spoken));
    }
    const std::string unsaid = Join(plugin.unsaidBecause, ", ");
    std::string account = Join(said, "; ");
    if (said.empty()) {
        account = unsaid.empty() ? "(silent)" : "(silent: " + unsaid + ")";
    } else if (!unsaid.empty() && !plugin.sadieOff) {
        account += " [unsaid: " + unsaid + "]";
    }
    // What the plugin does that is not heard.
    const auto cutBy = [&plugin](bool line) {
        return std::any_of(plugin.cuts.begin(), plugin.cuts.end(),
                           [line](const SpeechStop& cut) { return cut.opensLine == line; });
    };
    if (cutBy(false)) {
        account += " [the game's own speech is cut]";
    }
    if (cutBy(true)) {
        account += " [her line cuts the game's scripted speech]";
    }
    if (std::find(output.trace.begin(), output.trace.end(), kAntagonizeTrace) !=
        output.trace.end()) {
        account += " [the next greeting will be taken as an insult]";
    }
    // One line in a terminal: the names' control characters are shown, not acted on.
    return VisibleText(Head(world, number) + happened + " -> " + account);
}

std::optional<std::string> TranscriptDrawsLine(const World& world, int number) {
    std::vector<std::string> draws;
    for (const Draw& draw : world.Draws()) {
        if (draw.frame == number) {
            draws.push_back(DescribeDraw(draw));
        }
    }
    if (draws.empty()) {
        return std::nullopt;
    }
    return VisibleText(Head(world, number) + "draws " + Join(draws, ", "));
}

}  // namespace sim
