// Time points: signed 64-bit nanoseconds on the monotonic clock; 0 means "never" and lies far in
// the past. Elapsed times are whole seconds or whole milliseconds, truncated toward zero.
#pragma once

#include <cstdint>

int64_t MonotonicNow();

inline int32_t WholeSecondsSince(int64_t since, int64_t now) {
    return static_cast<int32_t>((now - since) / 1000000000);
}

inline int32_t WholeMillisecondsSince(int64_t since, int64_t now) {
    return static_cast<int32_t>((now - since) / 1000000);
}
