// Uniform draws below a bound, each from a freshly seeded mt19937: every draw starts from new
// entropy, and nothing survives a call.
#pragma once

#include <cstdint>
#include <random>

#include "speech/lazy_mt19937.h"

// Traced after a draw, followed by the number drawn.
inline constexpr char kDrawTrace[] = "Returned Random Number: ";

// A uniform integer from 0 to bound - 1, traced as kDrawTrace. A bound of 0 is never passed by
// the plugin; it is taken as 1.
int32_t RandomIndex(uint32_t bound);

// The same draw without the trace line (the variation of a played line).
int32_t DrawBelow(uint32_t bound);

// What a draw below `bound` makes of the random device's value `seed`: a fresh mt19937 seeded
// with it, and a uniform integer from 0 to bound - 1 (a bound of 0 taken as 1). Inline: the
// simulated game, the stand-in host's too, forces a draw and reads a recorded one by it.
inline uint32_t DrawFromSeed(uint32_t seed, uint32_t bound) {
    // LazyMt19937 gives a fresh mt19937's outputs without computing the state they do not read.
    LazyMt19937 generator(seed);
    std::uniform_int_distribution<uint32_t> distribution(0, bound == 0 ? 0 : bound - 1);
    return distribution(generator);
}
