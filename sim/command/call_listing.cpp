#include "sim/command/call_listing.h"

#include "sim/world/log_line.h"

namespace sim {

FrameObserver CallListing(World& world, std::optional<std::pair<int, int>> frames,
                          std::ostream& out) {
    const auto listed = [frames](int number) {
        return !frames || (number >= frames->first && number <= frames->second);
    };
    // Frame 1's log also holds the load's entries (frame 0), which only a whole run lists.
    world.recordCalls = listed(1);
    return [&world, listed, &out](const PlayedFrame& frame) {
        // Set between frames: a frame's calls are decoded whole or not at all.
        world.recordCalls = listed(frame.number + 1);
        if (!listed(frame.number)) {
            return;
        }
        for (const LogEntry& entry : frame.world.Log()) {
            if (listed(entry.frame)) {
                out << FormatLogLine(entry) << '\n';
            }
        }
    };
}

}  // namespace sim
