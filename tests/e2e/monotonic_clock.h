// The clock every sync measuring tool stamps its observations with, so they can be compared.
#pragma once

#include <time.h>

#include <cstdint>

inline int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}
