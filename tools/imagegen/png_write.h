// Writes pictures as PNG files (8-bit RGBA), for the icons installed beside the program.
#pragma once

#include "picture.h"

#include <cstdint>
#include <vector>

// Each picture pixel becomes a `scale` x `scale` block of identical pixels (nearest neighbour,
// so pixel art stays crisp). Five-bit channels are widened to eight by repeating their top
// bits, so 31 becomes 255; alpha is 0 or 255.
std::vector<uint8_t> encodePng(const Picture16& picture, int scale);
