// The integer module player: the records that hold the whole playback state, and the
// operations the rest of the program uses. The module image is read in place and never copied.
//
// Every operation works on the player it is handed. The program's one player is main's: the main
// thread fills it with initModulePlayer, which publishes it in activePlayer (release), the
// pointer through which the audio thread's fill function and the frame loop meet. From then on
// only the audio thread changes it, through mixFrames; the main thread only loads orderIndex and
// row (relaxed atomics).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Vibrato or tremolo of one channel.
struct Oscillator {
    int32_t value;     // last evaluated output: waveform sample (-257..256) times depth
    uint8_t waveform;  // 0 sine, 1 ramp, 2 square, 3 random, 4..7 silent
    uint8_t phase;     // wraps at 256; one waveform cycle is 64 steps
    uint8_t speed;     // added to phase on every tick but the first of a driving row
    uint8_t depth;     // 0..15
};

// One sample of the module, derived from its header once at initialisation.
struct Instrument {
    const int8_t* data;  // first byte of the sample in the image
    uint16_t endWords;   // play end in words: the length, or the loop end
    uint16_t loopWords;  // loop length in words; 0 plays once
};

struct Channel {
    int32_t notePeriod;  // last note's period, finetune applied
    uint8_t instrument;  // zero-based
    uint8_t effect;      // effect of the row being played (0..15)
    uint8_t param;
    uint8_t portaSpeed;
    uint8_t offsetMemory;
    int16_t volume;  // normally 0..64
    int32_t portaTarget;
    int32_t period;  // sounding period, 0..maxPeriod after each tick
    Oscillator vibrato;
    Oscillator tremolo;
    const int8_t* sampleData;  // null: the channel is silent
    uint32_t position;         // play position in bytes from sampleData
    uint32_t end;              // play end in bytes
    uint32_t loopLength;       // loop length in bytes; 0 = one-shot
    uint32_t step;             // position increment per output frame, 16.16
    int32_t mixVolume;         // 0..64, tremolo applied
    int32_t fraction;          // fractional play position, 0..65535
};

// The longest period a channel holds. Portamento down has no end of its own; held here, a
// period plus anything later added to it (a slide of at most 255 a tick, a vibrato offset of
// -31 to +30) stays far inside 32 bits, and every divisor the vibrato can make of it lies in
// (0x500000 / 2, 0x500000], so the step is 1: the slowest a channel plays that still moves.
constexpr int32_t maxPeriod = 0x500000 - 30;

constexpr int maxChannels = 32;
constexpr int instrumentCount = 31;

struct ModulePlayer {
    int32_t channelCount;
    int32_t songLength;
    int32_t patternCount;
    std::atomic<int32_t> orderIndex;  // read by the main thread (relaxed)
    std::atomic<int32_t> row;         // read by the main thread (relaxed)
    int32_t tick;
    int32_t rowTicks;   // ticks the current row lasts (speed times the pattern-delay factor)
    int32_t speed;      // ticks per row
    int32_t nextOrder;  // -1: no jump armed
    int32_t nextRow;
    int32_t loopRow;
    int32_t loopCount;
    uint32_t sampleRate;
    uint32_t pitchConstant;
    int32_t samplesPerTick;
    int32_t samplesToTick;
    uint32_t randomSeed;  // shared by every random-waveform oscillator
    Channel channels[maxChannels];
    const uint8_t* patternData;
    const uint8_t* orderTable;
    const uint8_t* sampleHeaders;  // 30-byte records
    Instrument instruments[instrumentCount];
};

// The one player, published once it is complete; null before.
extern std::atomic<ModulePlayer*> activePlayer;

// Channel count from the 4 signature bytes at offset 1080; 0 when unrecognised.
int32_t identifyChannelCount(const uint8_t signature[4]);

// Fills `player` from a module image of imageSize bytes, which it keeps reading in place.
// Returns false, leaving `player` as it was, when the module is unsupported.
bool fillModulePlayer(ModulePlayer& player, const uint8_t* image, std::size_t imageSize);

// Fills `player` from a module image and publishes it in activePlayer. Returns false
// (activePlayer null) when the module is unsupported.
bool initModulePlayer(ModulePlayer& player, const uint8_t* image, std::size_t imageSize);

// Mixes frameCount interleaved stereo frames (left, right) of `player` into out, running the
// ticks that fall due between them. Nothing is written when frameCount is 0 or less.
void mixFrames(ModulePlayer& player, int16_t* out, int32_t frameCount);
