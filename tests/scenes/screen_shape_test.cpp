// The overlays' scale on screens of every common shape and size: the logo, each text page with
// its shadow, and the badge, as the drawing places them, measured by their visible pixels
// (read here from the embedded pictures), lie on the screen and clear of each other; and the
// scale is width / 800 wherever the screen is 16:9 or taller.
#include "scenes/screen_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "embedded_assets.h"
#include "gfx/image_decoder.h"
#include "scenes/overlays.h"
#include "scenes/text_pages.h"

namespace {

constexpr int32_t fontColumns = 32;
constexpr int32_t fontRows = 4;

// The visible (non-transparent) pixels of a picture's part, in its pixels from the part's
// top-left corner; empty (left >= right) when it has none.
PixelBox visiblePixels(const DecodedImage& image, int32_t x0, int32_t y0, int32_t width,
                       int32_t height) {
    PixelBox box{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0.0, 0.0};
    for (int32_t y = 0; y < height; ++y) {
        const int32_t row = image.height - 1 - (y0 + y);  // rows come bottom first
        for (int32_t x = 0; x < width; ++x) {
            if (image.pixels[(row * image.width + x0 + x) * 4 + 3] == 0) continue;
            box.left = std::min<double>(box.left, x);
            box.top = std::min<double>(box.top, y);
            box.right = std::max<double>(box.right, x + 1);
            box.bottom = std::max<double>(box.bottom, y + 1);
        }
    }
    return box;
}

PixelBox unite(const PixelBox& a, const PixelBox& b) {
    if (a.left >= a.right) return b;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

struct Pictures {
    DecodedImage font = decodeImage(fontImage, fontImageSize);
    DecodedImage logo = decodeImage(logoImage, logoImageSize);
};

const Pictures& pictures() {
    static const Pictures decoded;
    return decoded;
}

// What the drawn glyphs of a page cover, text and shadow, where the pager puts the page at rest:
// each byte in its cell (10 x 16 at the text scale), a space advancing, a line feed starting the
// next line, as the renderer lays text out.
PixelBox pageSeen(const char* text, ScreenLayout screen) {
    TextPager pager;
    pager.pageText = text;
    updateTextPageLayout(pager, screen);
    const DecodedImage& font = pictures().font;
    PixelBox seen{0.0, 0.0, 0.0, 0.0};
    const Vec2 layers[] = {{static_cast<float>(pager.textOrigin.x + pageShadowShift),
                            static_cast<float>(pager.textOrigin.y + pageShadowShift)},
                           pager.textOrigin};
    for (const Vec2 origin : layers) {
        double x = 0.0, y = 0.0;
        for (const char* c = text; *c != '\0'; ++c) {
            if (*c == '\n') {
                x = 0.0;
                y += TextRenderer::glyphHeight * pager.textScale.y;
                continue;
            }
            const int32_t code = static_cast<unsigned char>(*c) % 128;
            const PixelBox glyph =
                visiblePixels(font, code % fontColumns * TextRenderer::glyphWidth,
                              code / fontColumns % fontRows * TextRenderer::glyphHeight,
                              TextRenderer::glyphWidth, TextRenderer::glyphHeight);
            if (*c != ' ' && glyph.left < glyph.right) {
                const double sx = pager.textScale.x, sy = pager.textScale.y;
                seen = unite(seen,
                             {origin.x + x + glyph.left * sx, origin.y + y + glyph.top * sy,
                              origin.x + x + glyph.right * sx, origin.y + y + glyph.bottom * sy});
            }
            x += TextRenderer::glyphWidth * pager.textScale.x;
        }
    }
    return seen;
}

PixelBox logoSeen(ScreenLayout screen) {
    const DecodedImage& logo = pictures().logo;
    const PixelBox texels = visiblePixels(logo, 0, 0, logo.width, logo.height);
    const PixelBox placed = logoBox(screen);
    const double u = screen.uiScale;
    return {placed.left + texels.left * u, placed.top + texels.top * u,
            placed.left + texels.right * u, placed.top + texels.bottom * u};
}

struct Shape {
    int32_t across;
    int32_t down;
};

// Portrait phones and monitors, the classic and wide shapes, 21:9 and 32:9.
constexpr Shape shapes[] = {{9, 16},  {10, 16}, {3, 4},   {1, 1},   {5, 4},
                            {4, 3},   {3, 2},   {16, 10}, {16, 9},  {2, 1},
                            {64, 27}, {43, 18}, {12, 5},  {32, 10}, {32, 9}};
constexpr int32_t heights[] = {480,  540,  600,  720,  768,  800,  900,  1024, 1050, 1080,
                               1200, 1440, 1600, 1800, 2160, 2400, 2880, 3200, 3840, 4320};

std::vector<ScreenLayout> screensOfEveryShape() {
    std::vector<ScreenLayout> screens;
    for (const Shape shape : shapes) {
        for (const int32_t height : heights) {
            const int32_t width = height * shape.across / shape.down;
            if (width < 640 || width > 7680) continue;
            screens.push_back(screenLayoutFor(width, height));
        }
    }
    return screens;
}

TEST(ScreenShape, OverlaysLieOnTheScreenClearOfEachOtherOnEveryPage) {
    ASSERT_TRUE(pictures().font.pixels && pictures().logo.pixels);
    const std::vector<ScreenLayout> screens = screensOfEveryShape();
    ASSERT_GT(screens.size(), 150u);
    for (const ScreenLayout screen : screens) {
        SCOPED_TRACE(testing::Message()
                     << screen.width << " x " << screen.height << ", scale " << screen.uiScale);
        const PixelBox logo = logoSeen(screen);
        const PixelBox badge = badgeBoxAtRest(screen);
        EXPECT_TRUE(boxOnScreen(logo, screen));
        EXPECT_TRUE(boxOnScreen(badge, screen));
        EXPECT_FALSE(boxesOverlap(logo, badge));
        for (int32_t page = 0; page < textPageCount; ++page) {
            const PixelBox text = pageSeen(textPages[page], screen);
            EXPECT_TRUE(boxOnScreen(text, screen)) << "page " << page;
            EXPECT_FALSE(boxesOverlap(text, logo)) << "page " << page << " over the logo";
            EXPECT_FALSE(boxesOverlap(text, badge)) << "page " << page << " over the badge";
        }
    }
}

// Where it fits, the scale is width / 800 (at least 1), so that the pictures of 4:3, 16:10,
// 16:9 and taller screens are those of the width rule; short wide screens get less.
TEST(ScreenShape, TheScaleIsTheWidthsOnScreensOf16To9AndTaller) {
    for (const ScreenLayout screen : screensOfEveryShape()) {
        if (9 * screen.width > 16 * screen.height) continue;
        EXPECT_EQ(screen.uiScale, std::max(1, screen.width / 800))
            << screen.width << " x " << screen.height;
    }
    const struct {
        int32_t width;
        int32_t height;
        int32_t scale;
    } cases[] = {{640, 480, 1},   {799, 600, 1},   {800, 600, 1},   {1599, 1200, 1},
                 {1600, 900, 2},  {1920, 1080, 2}, {1920, 1200, 2}, {1080, 1920, 1},
                 {2560, 1440, 3}, {3840, 2160, 4}, {7680, 4320, 9}, {2560, 1080, 2},
                 {3440, 1440, 3}, {3840, 1080, 2}, {5120, 1440, 3}, {3840, 1600, 4},
                 {1, 1, 1},       {400, 100, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(overlayScaleFor(c.width, c.height), c.scale) << c.width << " x " << c.height;
    }
}

}  // namespace
