// The one clock the program times itself by: CLOCK_MONOTONIC, the clock of the sound server's
// timing reports and of the X server's refresh ticks, so that all three can be compared.
#pragma once

#include <time.h>

#include <cstdint>

inline int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

inline double monotonicSeconds() { return static_cast<double>(monotonicNanoseconds()) * 1e-9; }
