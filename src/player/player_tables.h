// Constant tables of the sequencer, shared by the row, tick and oscillator code.
#pragma once

#include <cstdint>

// Period multipliers in 16.16 for the finetune nibble: 65536 x 2^(-f/96), f = -8..7.
inline constexpr int32_t finetuneTable[16] = {65536, 65065, 64596, 64132, 63670, 63212,
                                              62757, 62306, 69433, 68933, 68438, 67945,
                                              67456, 66971, 66489, 66011};

// Period multipliers in 16.16 for k semitones up (arpeggio); entry 5 is 49096 on purpose.
inline constexpr int32_t semitoneTable[16] = {65536, 61858, 58386, 55109, 52016, 49096,
                                              46341, 43740, 41285, 38968, 36781, 34716,
                                              32768, 30929, 29193, 27554};

// First half wave of the vibrato and tremolo sine: 255 x sin(pi k / 32), rounded down.
inline constexpr uint8_t sineTable[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                          224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                          212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// Layout of the module image.
inline constexpr int32_t sampleHeadersOffset = 20;
inline constexpr int32_t sampleHeaderBytes = 30;
inline constexpr int32_t songLengthOffset = 950;
inline constexpr int32_t orderTableOffset = 952;
inline constexpr int32_t orderTableEntries = 128;
inline constexpr int32_t signatureOffset = 1080;
inline constexpr int32_t patternDataOffset = 1084;
inline constexpr int32_t rowsPerPattern = 64;
inline constexpr int32_t cellBytes = 4;

// Offsets inside one sample header.
inline constexpr int32_t headerLengthOffset = 22;
inline constexpr int32_t headerFinetuneOffset = 24;
inline constexpr int32_t headerVolumeOffset = 25;
inline constexpr int32_t headerLoopStartOffset = 26;
inline constexpr int32_t headerLoopLengthOffset = 28;

inline constexpr int32_t maxVolume = 64;
