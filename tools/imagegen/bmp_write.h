// Writes pictures as the two BMP layouts the intro embeds.
//
// Colour pictures: 14-byte file header, 124-byte version 5 information header, 16 bits per
// pixel as bit fields (red 0x7C00, green 0x03E0, blue 0x001F, alpha 0x8000), sRGB, graphics
// rendering intent, 2835 pixels per metre, no palette, pixel data at offset 138.
// Two-colour pictures: 14-byte file header, 40-byte information header, 1 bit per pixel with a
// black/white palette, 11811 pixels per metre, pixel data at offset 62.
// Both store rows bottom-up (positive height) padded to a multiple of 4 bytes.
#pragma once

#include "picture.h"

#include <cstdint>
#include <vector>

std::vector<uint8_t> encodeBitfieldsBmp(const Picture16& picture);
std::vector<uint8_t> encodeMonochromeBmp(const Picture1& picture);
