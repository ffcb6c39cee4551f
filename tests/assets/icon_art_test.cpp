// The application icon (packaging/desktop/icon.txt): drawn pixel for pixel at each size it is
// drawn at, and written as PNG with every pixel enlarged to a whole block.
#include "asset_files.h"
#include "logo_art.h"
#include "png_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

std::string iconSource() { return readAssetText("../packaging/desktop/icon.txt"); }

// The floor's strongest blue and pink, which the icon's tiles show, and the logo's dark rim,
// which rings the letter and frames the tile.
const uint16_t floorBlue = packOpaque(90, 206, 247);
const uint16_t floorPink = packOpaque(247, 173, 181);
const uint16_t rim = packOpaque(0x0C, 0x1A, 0x22);
const uint16_t shadow = packOpaque(0, 0, 0);

class IconDrawing : public testing::TestWithParam<int> {};

// At every size: a square tile framed in the rim's colour with its corner pixels clear, the
// floor's two colours around a letter that sits in the middle and fills about half of it,
// ringed by the rim.
TEST_P(IconDrawing, LetterInTheMiddleOfAFramedTile) {
    const int size = GetParam();
    const Picture16Result icon = buildLogoScaled(iconSource(), size);
    ASSERT_EQ(icon.error, "");
    ASSERT_EQ(icon.picture.width, size);
    ASSERT_EQ(icon.picture.height, size);
    auto at = [&](int x, int y) { return icon.picture.pixels[y * size + x]; };

    int blue = 0, pink = 0, ringed = 0;
    int left = size, right = -1, top = size, bottom = -1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint16_t p = at(x, y);
            const bool corner = (x == 0 || x == size - 1) && (y == 0 || y == size - 1);
            const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            if (corner) {
                EXPECT_EQ(p, 0) << "corner " << x << "," << y;
            } else if (edge) {
                EXPECT_EQ(p, rim) << "frame " << x << "," << y;
            } else {
                ASSERT_TRUE(p & opaqueBit) << "hole at " << x << "," << y;
            }
            blue += p == floorBlue;
            pink += p == floorPink;
            ringed += !edge && p == rim;
            const bool letter =
                !edge && p != floorBlue && p != floorPink && p != rim && p != shadow;
            if (letter) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_GT(blue, size) << "the floor's blue";
    EXPECT_GT(pink, size) << "the floor's pink";
    EXPECT_GT(ringed, size) << "the letter's rim";
    ASSERT_GE(right, left) << "no letter";
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    EXPECT_GE(width * 5, size * 2) << "letter from x " << left << " to " << right;
    EXPECT_LE(width * 5, size * 4) << "letter from x " << left << " to " << right;
    EXPECT_GE(height * 5, size * 2) << "letter from y " << top << " to " << bottom;
    EXPECT_LE(height * 5, size * 4) << "letter from y " << top << " to " << bottom;
    // Centred to within an eighth of the icon, however its rounding falls.
    EXPECT_LE(std::abs(left + right + 1 - size) * 8, size * 2) << left << ".." << right;
    EXPECT_LE(std::abs(top + bottom + 1 - size) * 8, size * 2) << top << ".." << bottom;
}

INSTANTIATE_TEST_SUITE_P(Icon, IconDrawing, testing::Values(16, 22, 24, 32, 48));

// Drawn at its own width the logo is the logo: scaling by one changes nothing.
TEST(IconDrawing, LogoScaledToItsOwnWidthIsTheLogo) {
    const std::string source = readAssetText("logo/logo.txt");
    const Picture16Result logo = buildLogo(source);
    const Picture16Result scaled = buildLogoScaled(source, logo.picture.width);
    ASSERT_EQ(scaled.error, "");
    EXPECT_EQ(scaled.picture.height, logo.picture.height);
    EXPECT_TRUE(scaled.picture.pixels == logo.picture.pixels);
}

// The 256-pixel icon is the 32-pixel drawing with every pixel an 8 x 8 block of its colour,
// five-bit channels widened to the full range, alpha 0 or 255: nothing blended.
TEST(IconPng, EveryPixelBecomesABlockOfItsColour) {
    const Picture16Result icon = buildLogoScaled(iconSource(), 32);
    ASSERT_EQ(icon.error, "");
    const DecodedImage png = decodeImage(encodePng(icon.picture, 8));
    ASSERT_EQ(png.width, 256);
    ASSERT_EQ(png.height, 256);
    EXPECT_EQ(png.channels, 4);
    auto widen = [](int five) { return five << 3 | five >> 2; };
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const uint16_t p = icon.picture.pixels[(y / 8) * 32 + x / 8];
            const uint8_t* q = png.at(x, y);
            const bool opaque = p & opaqueBit;
            ASSERT_EQ(q[3], opaque ? 255 : 0) << x << "," << y;
            if (!opaque) continue;
            ASSERT_EQ(q[0], widen(p >> 10 & 31)) << x << "," << y;
            ASSERT_EQ(q[1], widen(p >> 5 & 31)) << x << "," << y;
            ASSERT_EQ(q[2], widen(p & 31)) << x << "," << y;
        }
    }
    const Picture16 white{1, 1, {packOpaque(255, 255, 255)}};
    const DecodedImage full = decodeImage(encodePng(white, 1));
    ASSERT_EQ(full.width, 1);
    EXPECT_EQ(full.at(0, 0)[0], 255);
    EXPECT_EQ(full.at(0, 0)[3], 255);
}

}  // namespace
