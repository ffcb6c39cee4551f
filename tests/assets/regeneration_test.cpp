// The committed pictures are exactly what the generators make from the committed sources, and
// the intro embeds exactly the committed files.
#include "asset_files.h"
#include "badge_art.h"
#include "bmp_write.h"
#include "embedded_assets.h"
#include "font_sheet.h"
#include "logo_art.h"

#include <gtest/gtest.h>

namespace {

// Reports the first differing byte, which is far more useful than two 40 KB dumps.
void expectSameBytes(const std::vector<uint8_t>& made, const std::vector<uint8_t>& committed,
                     const char* what) {
    ASSERT_FALSE(committed.empty()) << what << " is missing";
    EXPECT_EQ(made.size(), committed.size()) << what;
    const std::size_t n = std::min(made.size(), committed.size());
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(made[i], committed[i])
            << what << " differs at byte " << i << "; rebuild with the regenerate-pictures target";
    }
}

TEST(Regeneration, FontSheetMatchesItsSource) {
    const Picture16Result font = buildFontSheet(readAssetText("font/font.txt"));
    ASSERT_EQ(font.error, "");
    expectSameBytes(encodeBitfieldsBmp(font.picture), readAsset("font/font.bmp"), "font/font.bmp");
}

TEST(Regeneration, LogoMatchesItsSource) {
    const Picture16Result logo = buildLogo(readAssetText("logo/logo.txt"));
    ASSERT_EQ(logo.error, "");
    expectSameBytes(encodeBitfieldsBmp(logo.picture), readAsset("logo/logo.bmp"), "logo/logo.bmp");
}

TEST(Regeneration, BadgeMatchesItsSource) {
    const Picture1Result badge = buildBadge(readAssetText("badge/badge.txt"));
    ASSERT_EQ(badge.error, "");
    expectSameBytes(encodeMonochromeBmp(badge.picture), readAsset("badge/badge.bmp"),
                    "badge/badge.bmp");
}

// Every Size is the file's byte count; the zero byte after it is not counted.
TEST(EmbeddedBinaries, AreTheCommittedFilesFollowedByOneUncountedZeroByte) {
    const struct {
        const unsigned char* data;
        std::size_t size;
        const char* path;
        std::size_t expectedSize;
    } images[] = {
        {fontImage, fontImageSize, "font/font.bmp", 41098},
        {logoImage, logoImageSize, "logo/logo.bmp", 76938},
        {badgeImage, badgeImageSize, "badge/badge.bmp", 190},
        {moduleImage, moduleImageSize, "song/song.mod", 20084},
    };
    for (const auto& image : images) {
        EXPECT_EQ(image.size, image.expectedSize) << image.path;
        std::vector<uint8_t> expected = readAsset(image.path);
        expected.push_back(0);
        expectSameBytes(std::vector<uint8_t>(image.data, image.data + image.size + 1), expected,
                        image.path);
    }
}

}  // namespace
