// The seeds a scenario run takes, for the file's "seed" field and the commands' --seed alike.
#pragma once

#include <cstdint>

namespace sim {

// Any signed 64-bit whole number from 0, so that every editor and JSON reader keeps it exact.
constexpr uint64_t kScenarioSeedMax = 9223372036854775807ULL;

}  // namespace sim
