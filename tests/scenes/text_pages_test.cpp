// The text page cycle driven by a clock the test sets: layout, the entering / settled / leaving
// phases, the ten-second switch, and slides at frame rates far below the display's.
#include "scenes/text_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "embedded_assets.h"
#include "scenes/screen_shape.h"

namespace {

constexpr float start = 100.0f;
constexpr float slideEnd = 1.5707964f;

TextPager textPager;
ScreenLayout screen;

void setWindow(int32_t width, int32_t height) { screen = screenLayoutFor(width, height); }

// Steps the pager from `from` to `to` at `fps` and returns the offset seen on every frame.
std::vector<float> run(float from, float to, float fps) {
    std::vector<float> offsets;
    for (int32_t frame = 0;; ++frame) {
        const float now = from + static_cast<float>(frame) / fps;
        if (now > to) break;
        stepTextPages(textPager, now, screen);
        offsets.push_back(textPager.slideOffset);
    }
    return offsets;
}

class TextPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWindow(640, 480);
        textPager = TextPager{};
        resetTextPages(textPager, start, screen);
    }
};

TEST(PageMeasure, CountsLongestLineAndLineFeeds) {
    struct Case {
        const char* text;
        int32_t longest;
        int32_t feeds;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 3, 0},
        {"ab\n\nabcd\nx", 4, 3},
        {"abcdef\n", 6, 1},
    };
    for (const Case& c : cases) {
        const PageExtent extent = measurePage(c.text);
        EXPECT_EQ(extent.longestLine, c.longest) << c.text;
        EXPECT_EQ(extent.lineFeeds, c.feeds) << c.text;
    }
}

// Every page, centred as the show centres it, lies wholly inside the window on the screens the
// program meets, from the 640 x 480 window to a 32:9 monitor, and its shadow and text fit the
// batch it is laid out in (start-up refuses a page that does not).
TEST(PageLayout, EveryPageFitsTheWindowAndItsBatch) {
    const struct {
        int32_t width, height;
    } screens[] = {{640, 480}, {1920, 1080}, {2560, 1080}, {3840, 1080}, {3840, 2160}};
    for (int32_t page = 0; page < textPageCount; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        EXPECT_LE(2 * countGlyphQuads(textPages[page]), textBatchQuads);
        for (const auto& size : screens) {
            const ScreenLayout window = screenLayoutFor(size.width, size.height);
            TextPager pager;
            resetTextPages(pager, 0.0, window);
            pager.pageText = textPages[page];
            showCurrentPage(pager);
            centreShownPage(pager, window);
            const PageExtent extent = measurePage(textPages[page]);
            const float right = pager.textOrigin.x + static_cast<float>(extent.longestLine) *
                                                         TextRenderer::glyphWidth *
                                                         pager.textScale.x;
            const float bottom = pager.textOrigin.y + static_cast<float>(extent.lineFeeds + 1) *
                                                          TextRenderer::glyphHeight *
                                                          pager.textScale.y;
            const std::string at = std::to_string(size.width) + " x " + std::to_string(size.height);
            EXPECT_GE(pager.textOrigin.x, 0.0f) << at;
            EXPECT_GE(pager.textOrigin.y, 0.0f) << at;
            EXPECT_LE(right, static_cast<float>(size.width)) << at;
            EXPECT_LE(bottom, static_cast<float>(size.height)) << at;
        }
    }
}

TEST_F(TextPagesTest, ResetCentresPageZeroAtTheWindowScale) {
    EXPECT_EQ(textPager.shownText, textPages[0]);
    EXPECT_EQ(textPager.pageIndex, 0);
    EXPECT_FLOAT_EQ(textPager.textScale.x, 2.0f);
    EXPECT_FLOAT_EQ(textPager.textOrigin.x, 40.0f);   // (640 - 28 x 20) / 2
    EXPECT_FLOAT_EQ(textPager.textOrigin.y, 192.0f);  // (480 - 3 x 32) / 2

    setWindow(1600, 900);
    updateTextPageLayout(textPager, screen);
    EXPECT_FLOAT_EQ(textPager.textScale.x, 4.0f);
    EXPECT_FLOAT_EQ(textPager.textScale.y, 4.0f);
    EXPECT_FLOAT_EQ(textPager.textOrigin.x, (1600.0f - 28 * 40) / 2);
    EXPECT_FLOAT_EQ(textPager.textOrigin.y, (900.0f - 3 * 64) / 2);
}

TEST_F(TextPagesTest, WidestPageFillsA640Window) {
    textPager.pageText = textPages[5];
    showCurrentPage(textPager);
    centreShownPage(textPager, screen);
    EXPECT_FLOAT_EQ(textPager.textOrigin.x, 0.0f);
    EXPECT_FLOAT_EQ(textPager.textOrigin.y, (480.0f - 5 * 32) / 2);
}

TEST_F(TextPagesTest, PageEntersFromTheRightEdgeAndSettles) {
    stepTextPages(textPager, start, screen);
    EXPECT_FLOAT_EQ(textPager.slideOffset, 640.0f);
    EXPECT_FALSE(textPager.settled);

    const std::vector<float> offsets = run(start, start + 3.0f, 60.0f);
    for (size_t i = 1; i < offsets.size(); ++i) EXPECT_LE(offsets[i], offsets[i - 1]) << i;
    EXPECT_TRUE(textPager.settled);
    EXPECT_EQ(textPager.slideOffset, 0.0f);

    // Settled is reached on the first frame within 0.1 pixel, just before the curve's end.
    textPager = TextPager{};
    resetTextPages(textPager, start, screen);
    float settledAt = -1.0f;
    for (int32_t frame = 0; frame < 200 && settledAt < 0.0f; ++frame) {
        const float now = start + frame / 60.0f;
        stepTextPages(textPager, now, screen);
        if (textPager.settled) settledAt = now - start;
    }
    EXPECT_GT(settledAt, slideEnd - 0.03f);
    EXPECT_LT(settledAt, slideEnd + 0.02f);
}

TEST_F(TextPagesTest, TenSecondSwitchSlidesTheOldPageOutAndTheNextIn) {
    run(start, start + 10.0f, 60.0f);
    EXPECT_TRUE(textPager.settled);
    EXPECT_EQ(textPager.pageIndex, 0);

    // Exactly 10 seconds is not yet past the switch.
    stepTextPages(textPager, start + 10.0f, screen);
    EXPECT_EQ(textPager.pageIndex, 0);

    const float switchAt = start + 10.0f + 1.0f / 60.0f;
    stepTextPages(textPager, switchAt, screen);
    EXPECT_EQ(textPager.pageIndex, 1);
    EXPECT_EQ(textPager.pageText, textPages[1]);
    EXPECT_EQ(textPager.shownText, textPages[0]);  // the old page is the one that leaves
    EXPECT_TRUE(textPager.leaving);
    EXPECT_FLOAT_EQ(textPager.pageTimer, switchAt);
    EXPECT_EQ(textPager.slideOffset, 0.0f);

    float leftAt = -1.0f;
    float previous = 0.0f;
    for (int32_t frame = 1; frame < 200 && leftAt < 0.0f; ++frame) {
        const float now = switchAt + frame / 60.0f;
        stepTextPages(textPager, now, screen);
        if (textPager.leaving) {
            EXPECT_GE(textPager.slideOffset, previous);
            previous = textPager.slideOffset;
        } else {
            leftAt = now;
        }
    }
    ASSERT_GT(leftAt, 0.0f);
    EXPECT_NEAR(leftAt - switchAt, slideEnd, 0.03f);
    // The next page is now shown, centred, just outside the right edge, and entering.
    EXPECT_EQ(textPager.shownText, textPages[1]);
    EXPECT_FLOAT_EQ(textPager.slideOffset, 640.0f);
    EXPECT_FALSE(textPager.settled);
    EXPECT_FLOAT_EQ(textPager.pageTimer, leftAt);
    EXPECT_FLOAT_EQ(textPager.textOrigin.x, (640.0f - 25 * 20) / 2);
}

TEST_F(TextPagesTest, PagesCycleThroughEveryPageAndWrap) {
    // Each page rests, then leaves within a slide's time: after every page's turn and half of
    // the next, page 0 is back and page 1 not yet.
    const double cycle = textPageCount * (pageSeconds + slideEnd) + pageSeconds / 2;
    std::vector<int32_t> order;
    int32_t shown = -1;
    for (int32_t frame = 0; frame < 60 * cycle; ++frame) {
        stepTextPages(textPager, start + frame / 60.0f, screen);
        for (int32_t page = 0; page < textPageCount; ++page) {
            if (textPager.shownText == textPages[page] && page != shown) {
                shown = page;
                order.push_back(page);
            }
        }
    }
    std::vector<int32_t> expected;
    for (int32_t page = 0; page < textPageCount; ++page) expected.push_back(page);
    expected.push_back(0);
    EXPECT_EQ(order, expected);
}

// At 10 frames per second no frame lands in the narrow end windows of either slide; the page
// must still move one way only and end its slide.
TEST_F(TextPagesTest, SlowFramesNeverSwingAPageBack) {
    for (int32_t width : {640, 1920}) {
        setWindow(width, 480);
        textPager = TextPager{};
        resetTextPages(textPager, start, screen);
        const float w = static_cast<float>(width);

        const std::vector<float> entering = run(start, start + 9.95f, 10.0f);
        for (size_t i = 1; i < entering.size(); ++i) {
            EXPECT_LE(entering[i], entering[i - 1]) << "width " << width << " frame " << i;
        }
        EXPECT_TRUE(textPager.settled);
        EXPECT_EQ(textPager.slideOffset, 0.0f);

        // Switch, then leave: the offset only grows until the next page is laid out.
        const std::vector<float> leaving = run(start + 10.05f, start + 11.95f, 10.0f);
        ASSERT_FALSE(leaving.empty());
        size_t i = 1;
        for (; i < leaving.size() && leaving[i] != w; ++i) EXPECT_GE(leaving[i], leaving[i - 1]);
        ASSERT_LT(i, leaving.size()) << "the leaving slide never ended at width " << width;
        EXPECT_LE(i, 17u);  // ended by the first frame past pi/2
        EXPECT_EQ(textPager.shownText, textPages[1]);
    }
}

TEST_F(TextPagesTest, LayoutChangeWhileLeavingShowsTheNextPageAtOnce) {
    run(start, start + 10.5f, 60.0f);
    ASSERT_TRUE(textPager.leaving);
    ASSERT_EQ(textPager.shownText, textPages[0]);
    updateTextPageLayout(textPager, screen);
    EXPECT_EQ(textPager.shownText, textPages[1]);
    EXPECT_TRUE(textPager.leaving);
}

}  // namespace
