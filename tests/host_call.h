// A native call made of the game through the host, as the plugin makes it: the hash, each
// argument pushed, then the call, answered by whoever answers the game now and kept in the
// world's log.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/host/host_core.h"

namespace testing_game {

inline uint64_t CallThroughHost(sim::HostCore& core, uint64_t hash,
                                const std::vector<uint64_t>& args) {
    core.NativeInit(hash);
    for (const uint64_t arg : args) {
        core.NativePush(arg);
    }
    return *core.NativeCall();
}

}  // namespace testing_game
