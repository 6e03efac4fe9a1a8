// Heap allocations made by the benchmark binary, counted by its own global operator new.
#pragma once

#include <cstdint>

namespace bench {

// Allocations (every form of operator new) since the program started.
uint64_t AllocationCount();

}  // namespace bench
