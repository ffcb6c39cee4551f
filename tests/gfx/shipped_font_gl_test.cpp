// The font sheet compiled into the program: its size, its cell layout and the renderer built
// from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "embedded_assets.h"
#include "gfx/text_renderer.h"
#include "gl_helpers.h"
#include "gl_test_context.h"

namespace {

// Built on first use and then shared by the tests here; a font id of 0 means it is not built yet.
// Call it only after openTestWindow, since building it needs a current context.
TextRenderer& shippedRenderer() {
    static TextRenderer renderer;
    if (renderer.font.id == 0) createTextRenderer(renderer, fontImage, fontImageSize);
    return renderer;
}

TEST(ShippedFont, HasWhiteGlyphsInTheirCellsOnATransparentGround) {
    ASSERT_TRUE(openTestWindow()) << "needs DISPLAY (run under scripts/with-xvfb)";
    // 320 * 64 pixels of two bytes make 40960, and the 14-byte file header and 124-byte version 5
    // header bring it to 41098.
    EXPECT_EQ(fontImageSize, 41098u);
    const Texture& font = shippedRenderer().font;
    ASSERT_EQ(font.width, 320);
    ASSERT_EQ(font.height, 64);

    const std::vector<uint8_t> texels = readTexture(font);
    int32_t opaqueIn[128] = {};
    int32_t neitherWhiteNorClear = 0;
    for (int32_t y = 0; y < 64; ++y) {  // picture rows, top down
        for (int32_t x = 0; x < 320; ++x) {
            // Texture row 0 is the bottom of the picture, so picture row y is read from row 63 -
            // y.
            const uint8_t* t = &texels[(static_cast<size_t>(63 - y) * 320 + x) * 4];
            const bool white = t[0] == 255 && t[1] == 255 && t[2] == 255 && t[3] == 255;
            const bool clear = t[3] == 0;
            if (!white && !clear) ++neitherWhiteNorClear;
            // The sheet has 32 cells per row in code order: pixel (15, 35) lies in row 2, column
            // 1, which is code 65, 'A'.
            if (white) ++opaqueIn[(y / 16) * 32 + x / 10];
        }
    }
    EXPECT_EQ(neitherWhiteNorClear, 0);
    for (int32_t code = 0; code < 128; ++code) {
        const bool blank = code <= 32 || code == 127;
        if (blank) {
            EXPECT_EQ(opaqueIn[code], 0) << "code " << code;
        } else {
            EXPECT_GT(opaqueIn[code], 0) << "code " << code;
        }
    }
}

// '.' and ':' differ only in the upper dot: with the sheet read the right way up, the glyphs
// drawn carry as many pixels as their cells, and the shifted bytes show the same glyphs.
TEST(ShippedFont, DrawsEachGlyphWithTheSameBytesAsItsCellAndItsHighTwin) {
    ASSERT_TRUE(openTestWindow()) << "needs DISPLAY (run under scripts/with-xvfb)";
    const std::vector<uint8_t> texels = readTexture(shippedRenderer().font);
    for (int32_t code : {'A', 'g', '.', ':', '~'}) {
        int32_t inCell = 0;
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                // For 'g', code 103, the cell is column 7 of row 3 and starts at (70, 48).
                const int32_t sheetX = (code % 32) * 10 + x;
                const int32_t sheetY = (code / 32) * 16 + y;
                if (texels[(static_cast<size_t>(63 - sheetY) * 320 + sheetX) * 4 + 3] == 255)
                    ++inCell;
            }
        }
        // The twin of 'A', 65, is byte 193, which is negative where char is signed and must still
        // find the same cell.
        for (int32_t byte : {code, code + 128}) {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            // Cleared for each byte, or the previous glyph's pixels would be counted too.
            glClear(GL_COLOR_BUFFER_BIT);
            const char text[2] = {static_cast<char>(byte), 0};
            // At scale 1 on a screen of the window's size, one sheet pixel covers one window
            // pixel, so the two counts can be compared.
            drawTextLayer(shippedRenderer(), text, {40.0f, 40.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
                          {1.0f, 1.0f}, testScreen);
            const std::vector<uint8_t> pixels =
                readPixelsTopDown(testWindowWidth, testWindowHeight);
            int32_t lit = 0;
            // Red alone tells white glyph pixels from the black ground.
            for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] == 255 ? 1 : 0;
            EXPECT_EQ(lit, inCell) << "byte " << byte;
        }
    }
}

}  // namespace
