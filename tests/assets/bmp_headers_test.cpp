// Every header field of the three committed pictures, read straight from the files.
#include "asset_files.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ColourPicture {
    const char* path;
    uint32_t width;
    uint32_t height;
    uint32_t fileSize;
};

// GoogleTest finds this by overload and prints the path for a failing parameter instead of dumping
// its bytes.
void PrintTo(const ColourPicture& picture, std::ostream* out) { *out << picture.path; }

class BitfieldsHeader : public testing::TestWithParam<ColourPicture> {};

TEST_P(BitfieldsHeader, EveryFieldMatchesTheSixteenBitLayout) {
    const ColourPicture& expected = GetParam();
    const std::vector<uint8_t> file = readAsset(expected.path);
    // Stops here on a missing file, which reads as 0 bytes, because the indexing of `file` below
    // is unchecked.
    ASSERT_EQ(file.size(), expected.fileSize);
    // Two bytes a pixel. Rows of 320 pixels take 640 bytes, already a multiple of four, so no
    // padding enters the sum: the font has 640 * 64 = 40960 bytes.
    const uint32_t imageBytes = expected.width * 2 * expected.height;

    // File header.
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(readU32(file, 2), expected.fileSize);
    EXPECT_EQ(readU32(file, 6), 0u);  // both reserved words
    // Pixels start right after the two headers: 14 + 124 = 138. The masks lie inside the version 5
    // header, so they add nothing.
    EXPECT_EQ(readU32(file, 10), 138u);
    // Version 5 information header.
    EXPECT_EQ(readU32(file, 14), 124u);
    EXPECT_EQ(readU32(file, 18), expected.width);
    EXPECT_EQ(readU32(file, 22), expected.height);  // positive: bottom-up rows
    EXPECT_EQ(readU16(file, 26), 1u);
    EXPECT_EQ(readU16(file, 28), 16u);
    // Compression 3 means bit fields: the decoder takes the channel layout from the masks at
    // offsets 54 to 66.
    EXPECT_EQ(readU32(file, 30), 3u);
    EXPECT_EQ(readU32(file, 34), imageBytes);
    EXPECT_EQ(readU32(file, 38), 2835u);
    EXPECT_EQ(readU32(file, 42), 2835u);
    EXPECT_EQ(readU32(file, 46), 0u);  // colours used
    EXPECT_EQ(readU32(file, 50), 0u);  // colours important
    // Red, green and blue take five bits each from bit 14 down, and the last mask leaves bit 15
    // for alpha.
    EXPECT_EQ(readU32(file, 54), 0x7C00u);
    EXPECT_EQ(readU32(file, 58), 0x03E0u);
    EXPECT_EQ(readU32(file, 62), 0x001Fu);
    EXPECT_EQ(readU32(file, 66), 0x8000u);
    EXPECT_EQ(readU32(file, 70), 0x73524742u);  // 'sRGB'
    // Twelve words, at offsets 74 to 118: nine for the colour endpoints and three for the gammas.
    for (std::size_t offset = 74; offset < 122; offset += 4) {
        EXPECT_EQ(readU32(file, offset), 0u) << "endpoints and gammas, offset " << offset;
    }
    EXPECT_EQ(readU32(file, 122), 2u);  // graphics intent
    EXPECT_EQ(readU32(file, 126), 0u);  // profile data
    EXPECT_EQ(readU32(file, 130), 0u);  // profile size
    EXPECT_EQ(readU32(file, 134), 0u);  // reserved
    // Ties the table's sizes together: 138 + 40960 = 41098 for the font and 138 + 76800 = 76938
    // for the logo.
    EXPECT_EQ(138 + imageBytes, expected.fileSize);
}

TEST_P(BitfieldsHeader, TransparentPixelsCarryNoColourAndDecodeToZeroOrFullAlpha) {
    const ColourPicture& expected = GetParam();
    const std::vector<uint8_t> file = readAsset(expected.path);
    ASSERT_EQ(file.size(), expected.fileSize);
    int transparent = 0;
    int opaque = 0;
    // Walking on in steps of two from byte 138 meets pixels only, because these rows have no
    // padding.
    for (std::size_t offset = 138; offset < file.size(); offset += 2) {
        const uint16_t pixel = readU16(file, offset);
        if (pixel & 0x8000) {
            ++opaque;
        } else {
            ++transparent;
            // Colour under a clear alpha bit would not show on screen, so it is looked for in the
            // raw words, before decoding.
            ASSERT_EQ(pixel, 0) << "transparent pixel with colour bits at byte " << offset;
        }
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, 0);

    const DecodedImage image = decodeImage(file);
    ASSERT_FALSE(image.rgba.empty());
    EXPECT_EQ(image.width, static_cast<int>(expected.width));
    EXPECT_EQ(image.height, static_cast<int>(expected.height));
    // Four channels are reported because the header has an alpha mask; the four requested from the
    // decoder do not influence this number.
    EXPECT_EQ(image.channels, 4);
    int decodedOpaque = 0;
    // Index 3 is the first pixel's alpha. The decoded count of 255s must equal the count of set
    // top bits in the file, so no pixel gains or loses its opacity on the way.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        ASSERT_TRUE(image.rgba[i] == 0 || image.rgba[i] == 255) << "alpha " << int(image.rgba[i]);
        decodedOpaque += image.rgba[i] == 255;
    }
    EXPECT_EQ(decodedOpaque, opaque);
}

INSTANTIATE_TEST_SUITE_P(CommittedPictures, BitfieldsHeader,
                         testing::Values(ColourPicture{"font/font.bmp", 320, 64, 41098},
                                         ColourPicture{"logo/logo.bmp", 320, 120, 76938}),
                         [](const testing::TestParamInfo<ColourPicture>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // path cannot serve. The height tells the two pictures apart; a third
                             // one needs a name of its own here, since names must be unique within
                             // the suite.
                             return info.param.height == 64 ? std::string("font")
                                                            : std::string("logo");
                         });

TEST(BadgeHeader, EveryFieldMatchesTheOneBitLayout) {
    const std::vector<uint8_t> file = readAsset("badge/badge.bmp");
    ASSERT_EQ(file.size(), 190u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(readU32(file, 2), 190u);
    EXPECT_EQ(readU32(file, 6), 0u);
    // 14 bytes of file header, 40 of information header and two palette entries of 4 bytes make
    // 62; with the 128 bytes of pixels the file has 190.
    EXPECT_EQ(readU32(file, 10), 62u);
    EXPECT_EQ(readU32(file, 14), 40u);
    EXPECT_EQ(readU32(file, 18), 64u);
    EXPECT_EQ(readU32(file, 22), 16u);
    EXPECT_EQ(readU16(file, 26), 1u);
    EXPECT_EQ(readU16(file, 28), 1u);
    EXPECT_EQ(readU32(file, 30), 0u);
    EXPECT_EQ(readU32(file, 34), 128u);  // 16 rows of 8 bytes
    EXPECT_EQ(readU32(file, 38), 11811u);
    EXPECT_EQ(readU32(file, 42), 11811u);
    EXPECT_EQ(readU32(file, 46), 2u);
    EXPECT_EQ(readU32(file, 50), 2u);
    EXPECT_EQ(readU32(file, 54), 0x00000000u);  // index 0 black
    EXPECT_EQ(readU32(file, 58), 0x00FFFFFFu);  // index 1 white
}

}  // namespace
