// The icons as the package installs them (INTRO_PACKAGE_ROOT: the unpacked packages), read
// pixel by pixel: each size up to 48 is the icon drawn on its own pixel grid, each larger size
// the 32-pixel drawing with every pixel a whole square block of its colour. A resampled icon
// (blurred or not) fails here.
#include "asset_files.h"
#include "logo_art.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

class InstalledIcon : public testing::TestWithParam<int> {};

TEST_P(InstalledIcon, IsTheDrawingInWholePixels) {
    const char* root = std::getenv("INTRO_PACKAGE_ROOT");
    ASSERT_NE(root, nullptr) << "INTRO_PACKAGE_ROOT names no unpacked package";
    const int size = GetParam();
    const std::string path = std::string(root) + "/usr/share/icons/hicolor/" +
                             std::to_string(size) + "x" + std::to_string(size) +
                             "/apps/org.quillpad.intro.png";
    const DecodedImage png = decodeImage(readFile(path));
    ASSERT_EQ(png.width, size) << path;
    ASSERT_EQ(png.height, size) << path;

    const int drawn = size <= 48 ? size : 32;
    const int block = size / drawn;
    ASSERT_EQ(drawn * block, size);
    const Picture16Result drawing =
        buildLogoScaled(readAssetText("../packaging/desktop/icon.txt"), drawn);
    ASSERT_EQ(drawing.error, "");
    ASSERT_EQ(drawing.picture.width, drawn);
    auto widen = [](int five) { return five << 3 | five >> 2; };
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint16_t p = drawing.picture.pixels[(y / block) * drawn + x / block];
            const uint8_t* q = png.at(x, y);
            const bool opaque = p & opaqueBit;
            const bool same = opaque ? q[3] == 255 && q[0] == widen(p >> 10 & 31) &&
                                           q[1] == widen(p >> 5 & 31) && q[2] == widen(p & 31)
                                     : q[3] == 0;
            if (!same && wrong++ < 5) ADD_FAILURE() << path << ": pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels unlike the " << drawn << "-pixel drawing";
}

INSTANTIATE_TEST_SUITE_P(Sizes, InstalledIcon, testing::Values(16, 22, 24, 32, 48, 64, 128, 256));

}  // namespace
