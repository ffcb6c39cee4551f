#include "bmp_fixture.h"

#include "bmp_write.h"

// The pictures are drawn by callbacks here and written by the same encoders that make the
// embedded pictures, whose header fields the asset tests check one by one.
std::vector<uint8_t> makeBitfieldBmp(int32_t width, int32_t height,
                                     const std::function<uint16_t(int32_t x, int32_t y)>& pixel) {
    Picture16 picture{width, height, {}};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) picture.pixels.push_back(pixel(x, y));
    }
    return encodeBitfieldsBmp(picture);
}

std::vector<uint8_t> makeMonochromeBmp(int32_t width, int32_t height,
                                       const std::function<bool(int32_t x, int32_t y)>& white) {
    Picture1 picture{width, height, {}};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) picture.pixels.push_back(white(x, y) ? 1 : 0);
    }
    return encodeMonochromeBmp(picture);
}

bool fixtureGlyphPixel(int32_t code, int32_t x, int32_t y) {
    switch (code) {
        case 'A':  // a marker in the top-left corner and a bar in the lower middle
            return (x == 0 && y == 0) || (x >= 3 && x <= 6 && y >= 8 && y <= 13);
        case 'B':  // a top bar and a marker in the bottom-right corner
            return (y <= 1 && x >= 1 && x <= 8) || (x == 9 && y == 15);
        default:
            return false;
    }
}

std::vector<uint8_t> makeFixtureFont() {
    return makeBitfieldBmp(320, 64, [](int32_t x, int32_t y) {
        const int32_t code = (y / 16) * 32 + x / 10;
        return fixtureGlyphPixel(code, x % 10, y % 16) ? opaqueWhite1555 : transparent1555;
    });
}
