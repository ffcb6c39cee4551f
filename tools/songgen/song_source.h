// Records that the song generator reads from the readable song sources and turns into a
// 4-channel "M.K." module image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int songChannels = 4;
constexpr int patternRows = 64;
constexpr int sampleSlots = 31;

// One pattern cell as stored in the module: 0 in a field means "nothing there".
struct SongCell {
    uint16_t period;     // Amiga period of the note, 0 = no note
    uint8_t instrument;  // 1..31, 0 = none
    uint8_t effect;      // 0..15
    uint8_t param;
};

struct SongPattern {
    SongCell cells[patternRows][songChannels];
};

struct SongSource {
    std::string title;
    std::vector<int> orders;  // pattern number of each song position
    int restart;
    std::vector<SongPattern> patterns;
};

// How one sample is synthesised. A sample is either a looped waveform (`waveShape` set: one or
// more cycles across the whole length) or a one-shot/noise sound built from an optional
// pitch-gliding sine and optional filtered noise, each with its own exponential decay.
struct SampleRecipe {
    int slot;  // 1..31
    std::string name;
    int lengthBytes;
    int volume;          // default volume 0..64
    int loopStartBytes;  // loop start and length in bytes; loopBytes 0 = one-shot
    int loopBytes;
    double rateHz;  // playback rate (bytes per second) the sound is designed for

    // Waveform sounds.
    std::string waveShape;          // "" (not a waveform), "pulse", "saw", "triangle", "harmonics"
    double pulseDuty;               // fraction of the cycle at the high level
    std::vector<double> harmonics;  // sine amplitudes of harmonics 1, 2, 3, ...
    int cycles;                     // cycles across the length
    int smoothPasses;               // passes of a circular 1-2-1 smoothing filter

    // One-shot and noise sounds.
    double toneStartHz, toneEndHz, toneGlideSeconds, toneDecaySeconds, toneLevel;
    uint32_t noiseSeed;
    double noiseLevel, noiseDecaySeconds;
    double highpass;  // one-pole high-pass coefficient on the noise, 0 = off
    double lowpass;   // one-pole low-pass coefficient on the noise, 0 = off
    double drive;     // soft saturation amount, 0 = off
    int fadeOutBytes;

    int peak;  // the finished sample is scaled so that its largest magnitude is this
};

struct ParseError {
    int line;
    std::string message;
};

// Parse the tracker text and the sample recipes. On failure they return false and fill error
// with the 1-based line and a message.
bool parseSong(const std::string& text, SongSource* song, ParseError* error);
bool parseRecipes(const std::string& text, std::vector<SampleRecipe>* recipes, ParseError* error);

// Amiga period of a note name such as "C-1", "F#2" or "B-3" (octaves 1 to 3); 0 if unknown.
int notePeriod(const std::string& name);
