#include "speech/random.h"

#include <random>

#include "game/platform.h"
#include "speech/lazy_mt19937.h"
#include "speech/trace.h"

int32_t DrawBelow(uint32_t bound) {
    const uint32_t highest = bound == 0 ? 0 : bound - 1;
    // A fresh mt19937 seeded with the device's value: LazyMt19937 gives its outputs without
    // computing the state they do not read.
    LazyMt19937 generator(RandomDeviceValue(highest + 1));
    std::uniform_int_distribution<uint32_t> distribution(0, highest);
    return static_cast<int32_t>(distribution(generator));
}

int32_t RandomIndex(uint32_t bound) {
    const int32_t drawn = DrawBelow(bound);
    TraceLine(kDrawTrace, drawn);
    return drawn;
}
