// Vibrato and tremolo waveforms.
#include "sequencer.h"

namespace {

constexpr int32_t waveSine = 0;
constexpr int32_t waveRamp = 1;
constexpr int32_t waveSquare = 2;
constexpr int32_t waveRandom = 3;

}  // namespace

void evaluateOscillator(Oscillator& oscillator, uint32_t& randomSeed) {
    const int32_t p = oscillator.phase;
    int32_t sample = 0;
    switch (oscillator.waveform) {
        case waveSine:
            sample = sineTable[p & 31];
            if (p & 32) sample = -sample;
            break;
        case waveRamp:
            sample = 255 - ((p + 32) & 63) * 8;
            break;
        case waveSquare:
            sample = (p & 32) ? -257 : 255;
            break;
        case waveRandom:
            // One generator per player: every random oscillator draws from the same sequence.
            sample = static_cast<int32_t>(randomSeed >> 20) - 255;
            randomSeed = (randomSeed * 65 + 17) & 0x1FFFFFFF;
            break;
        default:  // waveforms 4 to 7 are silent
            break;
    }
    oscillator.value = sample * oscillator.depth;
}
