// Uniform draws below a bound, each from a freshly seeded mt19937: every draw starts from new
// entropy, and nothing survives a call.
#pragma once

#include <cstdint>

// Traced after a draw, followed by the number drawn.
inline constexpr char kDrawTrace[] = "Returned Random Number: ";

// A uniform integer from 0 to bound - 1, traced as kDrawTrace. A bound of 0 is never passed by
// the plugin; it is taken as 1.
int32_t RandomIndex(uint32_t bound);

// The same draw without the trace line (the variation of a played line).
int32_t DrawBelow(uint32_t bound);
