// Small BMP files written in code, in the two layouts the program embeds:
//  - 16-bit bit-field BMP (version 5 header, masks 0x7C00/0x03E0/0x001F/0x8000), as the font
//    sheet and the logo are stored;
//  - 1-bit BMP with a black/white palette, as the corner badge is stored.
// Pixels are given top row first (y down); the writers store rows bottom-up.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// ARGB1555 pixel: alpha bit, then 5 bits each of red, green, blue.
constexpr uint16_t opaque1555(uint8_t r5, uint8_t g5, uint8_t b5) {
    return static_cast<uint16_t>(0x8000 | (r5 << 10) | (g5 << 5) | b5);
}
constexpr uint16_t transparent1555 = 0;
constexpr uint16_t opaqueWhite1555 = 0xFFFF;

std::vector<uint8_t> makeBitfieldBmp(int32_t width, int32_t height,
                                     const std::function<uint16_t(int32_t x, int32_t y)>& pixel);

std::vector<uint8_t> makeMonochromeBmp(int32_t width, int32_t height,
                                       const std::function<bool(int32_t x, int32_t y)>& white);

// The test font sheet: 320 x 64, 10 x 16 cells, only 'A' and 'B' have glyphs. Their shapes are
// asymmetric so that a flipped or shifted cell shows.
bool fixtureGlyphPixel(int32_t code, int32_t x, int32_t y);  // x 0..9, y 0..15 in the cell
std::vector<uint8_t> makeFixtureFont();
