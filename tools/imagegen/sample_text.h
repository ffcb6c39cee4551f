// Renders text with a font sheet the way the intro draws its pages (a grey shadow a third of
// a cell right and down, then white glyphs), for previews of the font.
#pragma once

#include "picture.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows top-down, 3 bytes per pixel
};

// `text` may hold line feeds; every other byte below 128 draws its cell, 128 and up draw the
// cell 128 lower, as the intro does. Ground is mid grey; `margin` pixels are left around.
RgbImage renderSampleText(const Picture16& sheet, std::string_view text, int scale, int margin);

// Binary PPM (P6) bytes of the image.
std::vector<uint8_t> encodePpm(const RgbImage& image);
