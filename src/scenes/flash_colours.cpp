/*
 * Produces repeatable draws from a ring of words updated in place; seedFlashDraws has to come
 * first, as a ring of zeros yields only zeros.
 */
#include "scenes/flash_colours.h"

namespace {

constexpr int32_t lagDistance = 3;
// The first draws mix the seed's words poorly; they are thrown away.
constexpr int32_t discardedDraws = 10 * flashDrawWords;

}  // namespace

void seedFlashDraws(FlashDraws& draws, uint32_t seed) {
    int64_t word = seed;
    draws.words[0] = seed;
    for (int32_t i = 1; i < flashDrawWords; ++i) {
        // The product needs 64 bits; seed 1 gives 16807, then 282475249.
        word = 16807 * word % 2147483647;
        draws.words[i] = static_cast<uint32_t>(word);
    }
    draws.front = lagDistance;
    draws.rear = 0;
    for (int32_t i = 0; i < discardedDraws; ++i) nextFlashDraw(draws);
}

int32_t nextFlashDraw(FlashDraws& draws) {
    uint32_t& sum = draws.words[draws.front];
    sum += draws.words[draws.rear];
    // Both indices step together, so their distance round the ring never changes.
    draws.front = (draws.front + 1) % flashDrawWords;
    draws.rear = (draws.rear + 1) % flashDrawWords;
    return static_cast<int32_t>(sum >> 1);
}
