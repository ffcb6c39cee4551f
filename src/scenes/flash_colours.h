// The opening's flash colours: a sequence of draws of the show's own, an additive lagged
// Fibonacci generator (31 words, lags 31 and 3, the low bit dropped) seeded by a Lehmer
// generator. Seed 1 gives the sequence the show's colours were first chosen from, so its
// pictures keep their colours. No GL.
#pragma once

#include <cstdint>

constexpr int32_t flashDrawWords = 31;

struct FlashDraws {
    uint32_t words[flashDrawWords] = {};
    int32_t front = 0;  // the word the next draw adds to
    int32_t rear = 0;   // the word it adds
};

// Starts the sequence over from `seed` (not 0).
void seedFlashDraws(FlashDraws& draws, uint32_t seed);

// The next draw, 0 to 2^31 - 1.
int32_t nextFlashDraw(FlashDraws& draws);
