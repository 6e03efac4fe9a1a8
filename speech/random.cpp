#include "speech/random.h"

#include "game/platform.h"
#include "speech/trace.h"

int32_t DrawBelow(uint32_t bound) {
    // The device is asked for a value with the bound the draw takes.
    const uint32_t taken = bound == 0 ? 1 : bound;
    return static_cast<int32_t>(DrawFromSeed(RandomDeviceValue(taken), taken));
}

int32_t RandomIndex(uint32_t bound) {
    const int32_t drawn = DrawBelow(bound);
    TraceLine(kDrawTrace, drawn);
    return drawn;
}
