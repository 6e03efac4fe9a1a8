// The floor under a busy frame: the native calls of one busy frame (hash and argument count),
// recorded once, made again with none of the plugin's logic around them.
#pragma once

#include <cstddef>

namespace bench {

// Runs busy frames and records the calls of one of them; later calls keep that record. Leaves the
// busy world uninstalled.
void RecordBusyFrameNatives();
// The recorded calls, each through the same host functions, with zero arguments and no world.
void IssueBusyFrameNatives();
std::size_t BusyFrameNativeCount();

}  // namespace bench
