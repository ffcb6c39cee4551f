// The committed logo and badge as the intro decodes them, and their generators.
#include "asset_files.h"
#include "badge_art.h"
#include "logo_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

TEST(CommittedLogo, TealLineAboveGreyLineOnATransparentGroundCentred) {
    const DecodedImage image = decodeImage(readAsset("logo/logo.bmp"));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 120);
    for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 119}, {319, 119}}) {
        EXPECT_EQ(image.at(x, y)[3], 0) << "corner " << x << "," << y;
    }

    // Count the colours of the opaque pixels in the two halves; outlines and shadow are few.
    int teal = 0, grey = 0, topOpaque = 0, bottomOpaque = 0;
    // Both start outside the picture on the far side, so the first opaque pixel sets them both.
    int left = image.width, right = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            if (p[3] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            // Teal here means green and blue each more than 40 above red, a margin that a neutral
            // grey cannot meet.
            const bool isTeal = p[1] > p[0] + 40 && p[2] > p[0] + 40;
            // Grey means neighbouring channels at most 24 apart, with red above 48 so that
            // near-black outline and shadow pixels do not count.
            const bool isGrey =
                std::abs(p[0] - p[1]) <= 24 && std::abs(p[1] - p[2]) <= 24 && p[0] > 48;
            if (y < 60) {
                ++topOpaque;
                teal += isTeal;
            } else {
                ++bottomOpaque;
                grey += isGrey;
            }
        }
    }
    // Strictly more than half, which also fails for an empty half, since 0 is not greater than 0.
    EXPECT_GT(teal, topOpaque / 2);
    EXPECT_GT(grey, bottomOpaque / 2);
    // Compares the left margin with the right one. Opaque pixels from x 20 to 305, for example,
    // leave margins of 20 and 14, and a difference of 6 passes.
    EXPECT_LE(std::abs(left - (image.width - 1 - right)), 8)
        << "opaque from x " << left << " to " << right;
}

TEST(CommittedBadge, OpaqueBlackAndWhiteWithTheNameSplitAcrossABox) {
    const DecodedImage image = decodeImage(readAsset("badge/badge.bmp"));
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 16);
    EXPECT_EQ(image.channels, 3);
    int whiteLeft = 0, whiteRight = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = image.at(x, y);
            ASSERT_EQ(p[3], 255);
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && (p[0] == 0 || p[0] == 255))
                << x << "," << y;
            // The conditional picks which counter to raise: columns 0 to 27 belong to the box, the
            // other 36 to the dark ground.
            if (p[0] == 255) (x < 28 ? whiteLeft : whiteRight) += 1;
        }
    }
    // Dark letters on a light box at the left, light letters on the dark ground to the right.
    EXPECT_GT(whiteLeft, 28 * 16 / 2);
    EXPECT_GT(whiteRight, 0);
    // Half of the right part is 36 * 16 / 2 = 288 pixels; staying below it shows that the ground
    // there is mostly black.
    EXPECT_LT(whiteRight, 36 * 16 / 2);
}

// The colour a 5-bit channel decodes to from an 8-bit input.
uint16_t rgb15(int red, int green, int blue) { return packOpaque(red, green, blue); }

TEST(LogoGenerator, FillsPolygonsByPixelCentreWithEvenOddHolesAndAGradient) {
    // The origin moves the outer square to 2..8, which covers the pixel centres 2.5 to 7.5, so
    // pixels 2 to 7 are filled. The inner square becomes 4..6 and, lying inside the first, cuts
    // out pixels 4 and 5 by the even-odd rule.
    const Picture16Result logo = buildLogo(
        "size 12 10\n"
        "line 1 8 FF0000 0000FF\n"
        "origin 1 1\n"
        "poly 1,1 7,1 7,7 1,7\n"
        "poly 3,3 5,3 5,5 3,5\n");
    ASSERT_EQ(logo.error, "");
    ASSERT_EQ(logo.picture.width, 12);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool square = x >= 2 && x <= 7 && y >= 2 && y <= 7;
            const bool hole = x >= 4 && x <= 5 && y >= 4 && y <= 5;
            const uint16_t pixel = logo.picture.pixels[y * 12 + x];
            EXPECT_EQ(pixel != 0, square && !hole) << x << "," << y;
        }
    }
    // Red at the line's top (y 1) turns to blue at its base (y 8): y 2 is 1/7 of the way.
    EXPECT_EQ(logo.picture.pixels[2 * 12 + 2], rgb15(255 - 255 / 7, 0, 255 / 7));
    // Row 7 is 6/7 of the way, red 37 and blue 218 before packing. Pure blue belongs to y 8, one
    // row below the square.
    EXPECT_EQ(logo.picture.pixels[7 * 12 + 2], rgb15(255 - 255 * 6 / 7, 0, 255 * 6 / 7));
}

TEST(LogoGenerator, HighlightRingsAndShadowSurroundTheLetters) {
    // The letter covers pixels 3 to 5 both ways. The outline widens that to 2..6 and the rim to
    // 1..7, and the shadow is that whole shape moved by 2,1, so its far corner falls on 9,8. The
    // probes below sample each layer and the empty pixels just beyond.
    const Picture16Result logo = buildLogo(
        "size 12 12\n"
        "highlight FFFF00\n"
        "outline FFFFFF\n"
        "rim 000080\n"
        "shadow 400000 2 1\n"
        "line 0 10 00FF00 00FF00\n"
        "poly 3,3 6,3 6,6 3,6\n");
    ASSERT_EQ(logo.error, "");
    const auto at = [&](int x, int y) { return logo.picture.pixels[y * 12 + x]; };
    EXPECT_EQ(at(4, 4), rgb15(0, 255, 0));
    EXPECT_EQ(at(3, 3), rgb15(255, 255, 0)) << "top edge row of the letter is lit";
    EXPECT_EQ(at(5, 3), rgb15(255, 255, 0));
    EXPECT_EQ(at(3, 5), rgb15(0, 255, 0)) << "only the top edge";
    EXPECT_EQ(at(2, 2), rgb15(255, 255, 255)) << "outline touches the letter diagonally";
    EXPECT_EQ(at(6, 4), rgb15(255, 255, 255));
    EXPECT_EQ(at(1, 1), rgb15(0, 0, 128)) << "rim around the outline";
    EXPECT_EQ(at(7, 7), rgb15(0, 0, 128));
    // Nothing reaches this corner: the rim starts at 1,1 and the shadow at 3,2.
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(9, 8), rgb15(64, 0, 0)) << "shadow of the rim corner at 7,7";
    EXPECT_EQ(at(10, 8), 0);
}

TEST(LogoGenerator, SlantShiftsRowsByTheirHeightAboveTheBase) {
    // Slant 1/2 over a 2 x 4 box standing on y 4: row 0 (centre 0.5) moves right by 1.75,
    // row 3 (centre 3.5) by 0.25.
    const Picture16Result logo =
        buildLogo("size 8 4\nslant 1 2\nline 0 4 FFFFFF FFFFFF\npoly 0,0 2,0 2,4 0,4\n");
    ASSERT_EQ(logo.error, "");
    // Draws a row as text, so that a failed comparison shows the shape itself.
    const auto row = [&](int y) {
        std::string marks;
        for (int x = 0; x < 8; ++x) marks += logo.picture.pixels[y * 8 + x] ? '#' : '.';
        return marks;
    };
    // The box spans 1.75 to 3.75 here, which takes in the centres 2.5 and 3.5. In row 3 it spans
    // 0.25 to 2.25 and takes in 0.5 and 1.5, so that row looks unshifted.
    EXPECT_EQ(row(0), "..##....");
    EXPECT_EQ(row(3), "##......");
}

TEST(LogoGenerator, RejectsMalformedSources) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"line 0 4 FFFFFF FFFFFF\n", "line 1: the first directive is size"},
        {"size 8 4\npoly 0,0 1,0 1,1\n", "line 2: poly needs a line directive before it"},
        {"size 8 4\nline 0 4 FFFFFF FFFFFF\npoly 0,0 1;0 1,1\n", "line 3: points are written X,Y"},
        {"size 8 4\nline 0 4 FFFFFF FFFFFF\npoly 0,0 1,0\n",
         "line 3: a polygon needs at least three points"},
        {"size 8 4\nline 4 0 FFFFFF FFFFFF\n", "line 2: line takes TOP < BASE and two colours"},
        {"size 8 4\noutline FFFFF\n", "line 2: expected one RRGGBB colour"},
        {"size 8 4\nslant 1 0\n", "line 2: slant takes a numerator and a positive denominator"},
        {"size 8 4\nsparkle\n", "line 2: unknown directive"},
        {"size 8 4\n", "the source has no lettering"},
        {"; nothing\n", "the source has no size directive"},
    };
    // Messages are compared whole, line number included. The last two cases carry no line number,
    // as what they report is something absent from the entire source.
    for (const auto& c : cases) EXPECT_EQ(buildLogo(c.source).error, c.error) << c.source;
}

TEST(BadgeGenerator, ReadsSixteenRowsOfSixtyFourPixels) {
    std::string rows;
    // Row y starts with y dark marks, so every row differs and a swapped or mirrored row would
    // show. The comment and blank line put in front below must not count as rows.
    for (int y = 0; y < 16; ++y) rows += std::string(y, '#') + std::string(64 - y, '.') + "\n";
    const Picture1Result badge = buildBadge("; staircase\n\n" + rows);
    ASSERT_EQ(badge.error, "");
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x)
            EXPECT_EQ(badge.picture.pixels[y * 64 + x], x < y ? 1 : 0) << x << "," << y;
    }

    const std::string row(64, '.');
    const struct {
        std::string source;
        const char* error;
    } cases[] = {
        {rows + row + "\n", "line 17: the badge has only 16 rows"},
        {rows.substr(0, rows.size() - 65), "the badge needs 16 rows, found 15"},
        {row + ".\n", "line 1: a badge row is 64 characters wide"},
        {"x" + row.substr(1) + "\n", "line 1: badge rows hold only '#' and '.'"},
    };
    for (const auto& c : cases) EXPECT_EQ(buildBadge(c.source).error, c.error);
}

}  // namespace
