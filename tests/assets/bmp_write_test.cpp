// The BMP writers, checked by decoding their output with the intro's decoder. Odd sizes make
// the row padding and the bottom-up row order show.
#include "asset_files.h"
#include "bmp_write.h"

#include <gtest/gtest.h>

namespace {

// Widens five bits to eight by repeating the top bits in the low ones, so that 0 stays 0 and 31
// becomes 248 | 7 = 255. For 0x80 the five bits are 16, which gives 128 | 4 = 132.
int expand5(int v) { return v << 3 | v >> 2; }

TEST(BmpWriter, SixteenBitPixelsDecodeToTheirColoursWithOneBitAlpha) {
    Picture16 picture;
    picture.width = 3;  // 6 bytes a row, padded to 8
    picture.height = 2;
    picture.pixels = {packOpaque(255, 0, 0),
                      packOpaque(0, 255, 0),
                      packOpaque(0, 0, 255),
                      0x7FFF,  // colour without the alpha bit: written as fully transparent
                      packOpaque(0x80, 0x40, 0x20),
                      packOpaque(255, 255, 255)};
    const std::vector<uint8_t> file = encodeBitfieldsBmp(picture);
    ASSERT_EQ(file.size(), 138u + 2 * 8);
    // The first word in the file is the left pixel of the bottom row, `pixels[3]`, whose 0x7FFF
    // must have been cleared.
    EXPECT_EQ(readU16(file, 138 + 0), 0u) << "bottom row first, transparent pixel stored as 0";

    const DecodedImage image = decodeImage(file);
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    // In the order of `picture.pixels`, top row first: the decoder undoes the bottom-up storage.
    // The fifth pixel comes back as 132, 66, 33, not as the 128, 64, 32 that went in.
    const int expected[6][4] = {
        {255, 0, 0, 255},
        {0, 255, 0, 255},
        {0, 0, 255, 255},
        {0, 0, 0, 0},
        {expand5(0x80 >> 3), expand5(0x40 >> 3), expand5(0x20 >> 3), 255},
        {255, 255, 255, 255},
    };
    for (int i = 0; i < 6; ++i) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(image.rgba[i * 4 + c], expected[i][c]) << "pixel " << i << " channel " << c;
    }
}

TEST(BmpWriter, OneBitPixelsDecodeToOpaqueBlackAndWhite) {
    Picture1 picture;
    picture.width = 10;  // 10 bits a row, padded to 4 bytes
    picture.height = 3;
    // Three rows of ten that run on across the line break: ends only, alternating, then eight ones
    // and two zeros. The last row is stored first, hence the bytes 0xFF and 0x00 below.
    picture.pixels = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0,
                      1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
    const std::vector<uint8_t> file = encodeMonochromeBmp(picture);
    ASSERT_EQ(file.size(), 62u + 3 * 4);
    EXPECT_EQ(file[62], 0xFF) << "bottom row first, leftmost pixel in the top bit";
    EXPECT_EQ(file[63], 0x00);

    const DecodedImage image = decodeImage(file);
    ASSERT_EQ(image.width, 10);
    ASSERT_EQ(image.height, 3);
    // The palette has no alpha, so three channels are reported although `rgba` still has four,
    // with alpha filled in as 255.
    EXPECT_EQ(image.channels, 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const int level = picture.pixels[i] ? 255 : 0;
        EXPECT_EQ(image.rgba[i * 4 + 0], level) << "pixel " << i;
        EXPECT_EQ(image.rgba[i * 4 + 1], level) << "pixel " << i;
        EXPECT_EQ(image.rgba[i * 4 + 2], level) << "pixel " << i;
        EXPECT_EQ(image.rgba[i * 4 + 3], 255) << "pixel " << i;
    }
}

}  // namespace
