// Pictures as the generators build them, before they are written out as BMP files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A colour picture with 1-bit alpha, one 16-bit A1R5G5B5 word per pixel, rows top-down.
struct Picture16 {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
};

// A two-colour picture, one byte per pixel holding 0 (black) or 1 (white), rows top-down.
struct Picture1 {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// What a generator hands back: the picture, or why the source was rejected
// (`error` is empty on success; it names the source line where one is at fault).
struct Picture16Result {
    Picture16 picture;
    std::string error;
};
struct Picture1Result {
    Picture1 picture;
    std::string error;
};

constexpr uint16_t opaqueBit = 0x8000;

// Packs 8-bit channels into an opaque A1R5G5B5 word, keeping the top five bits of each.
uint16_t packOpaque(int red, int green, int blue);
