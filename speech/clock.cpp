/*
 * Passes on the platform's steady clock unconverted, so it must count nanoseconds.
 */
#include "speech/clock.h"

#include "game/platform.h"

int64_t MonotonicNow() { return SteadyClockNanos(); }
