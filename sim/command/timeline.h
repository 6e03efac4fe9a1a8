// The timeline of a scenario run as one self-contained SVG picture: time runs left to right in
// seconds and frames with the game clock; lanes below show every spoken line with its label, the
// random draws (forced ones marked), the riding (mounted, mount speed), the riding cool-downs and
// the stop-hold timer, the controls pressed, held and released, each ped near, locked on or aimed
// at and its reported events with its greeting and insult stage, the player's combat, Sadie's
// keys, the stretches while she is off and the lines left unsaid for a setting, and the game's own
// speech with the quiet window after a lock-on interaction and each cut. A lane with nothing in it
// is left out. No stem or mark crosses another label's text.
//
// Everything comes from what the run showed: the world after each frame, the frame's inputs as
// the scenario gave them, the calls, the trace and the spoken lines (PluginReading). The plugin's
// own state is never read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/command/plugin_reading.h"
#include "sim/scenario/expectations.h"
#include "sim/scenario/scenario.h"
#include "sim/world/world.h"

namespace sim {

// One frame as the timeline needs it.
struct TimelineFrame {
    int number = 0;
    int64_t clockNanos = 0;    // the monotonic clock in the frame
    WorldFields state;         // the world's state after the frame, its peds aside
    bool interaction = false;  // the plugin saw a lock-on prompt that opens the quiet window
    PluginFrame plugin;        // its keys, the cuts it made, whether Sadie was off
    std::vector<std::string> pressed;
    std::vector<std::string> released;
    std::vector<std::pair<int32_t, int32_t>> events;  // ped handle, event kind
    std::vector<std::string> trace;
    std::vector<SpokenLine> spoken;
    std::vector<Draw> draws;
};

struct TimelineRecord {
    // Under the settings the run plays with.
    explicit TimelineRecord(const Settings& settings = Settings{}) : reading(settings) {}
    std::vector<TimelineFrame> frames;  // in frame order
    PluginReading reading;
};

// Takes frame `number` from the world, after the frame ran and before its log is cleared. Every
// frame of the run must be taken, in order.
void TakeTimelineFrame(TimelineRecord& record, const Scenario& scenario, const World& world,
                       int number);

// The tallest picture drawn: rsvg-convert renders nothing past 32,767 pixels.
constexpr double kTimelineMaxHeight = 32000.0;

// The picture, as the text of an SVG 1.1 document. Every spoken line has a mark whose tooltip
// (<title>) is its DescribeSpoken text and a visible label beside it, on as many rows as the
// labels need; only where the rows would make the picture taller than `maxHeight` are labels
// left out, and the picture says how many.
std::string TimelineSvg(const Scenario& scenario, const TimelineRecord& record,
                        double maxHeight = kTimelineMaxHeight);

}  // namespace sim
