// A text of several layers laid out in one batch must put exactly the pixels on screen that
// drawText puts there when it draws the same layers one call after the other, and the batch
// drawn again must show them again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "embedded_assets.h"
#include "gfx/text_renderer.h"
#include "gl_helpers.h"
#include "gl_test_context.h"

namespace {

class TextBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openTestWindow()) << "needs DISPLAY (run under scripts/with-xvfb)";
        glEnable(GL_CULL_FACE);  // as in the scenes: the quads must be front faces
        // drawnByBatch unbinds the texture of the active unit, so that has to be unit 0.
        glActiveTexture(GL_TEXTURE0);
        // The shipped sheet, whatever renderer other tests of this process made.
        static TextRenderer shipped;
        if (shipped.font.id == 0) createTextRenderer(shipped, fontImage, fontImageSize);
        renderer = &shipped;
    }

    // Culling is global GL state and would otherwise stay on for later tests in this process.
    void TearDown() override { glDisable(GL_CULL_FACE); }

    // Points at the static renderer in SetUp, which lives until the process ends; nothing here
    // deletes it.
    static inline TextRenderer* renderer = nullptr;

    static void clear() {
        // The ground differs from the text colours and in each channel, so a missing or wrongly
        // blended pixel shows up.
        glClearColor(0.0f, 0.2f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The layers one drawText call each.
    static std::vector<uint8_t> drawnLayerByLayer(const char* text, Vec2 scale,
                                                  const std::vector<TextLayer>& layers, Vec2 shift,
                                                  ScreenLayout screen = testScreen) {
        clear();
        for (const TextLayer& l : layers) {
            drawTextLayer(*renderer, text, {l.position.x + shift.x, l.position.y + shift.y},
                          l.colour, scale, screen);
        }
        return readPixelsTopDown(testWindowWidth, testWindowHeight);
    }

    // The layers in one drawText call, then that batch drawn again: both must look the same.
    static std::vector<uint8_t> drawnByBatch(TextBatch& batch, const char* text, Vec2 scale,
                                             const std::vector<TextLayer>& layers, Vec2 shift,
                                             ScreenLayout screen = testScreen) {
        clear();
        glBindTexture(GL_TEXTURE_2D, 0);  // whatever unit 0 holds, the batch samples its own unit
        drawText(*renderer, batch, text, scale, layers.data(), static_cast<int32_t>(layers.size()),
                 shift, screen);
        const std::vector<uint8_t> laidOut = readPixelsTopDown(testWindowWidth, testWindowHeight);
        clear();
        drawTextBatch(*renderer, batch, shift, screen);
        const std::vector<uint8_t> again = readPixelsTopDown(testWindowWidth, testWindowHeight);
        EXPECT_EQ(compare(laidOut, again), "") << "drawn again from the batch";
        return laidOut;
    }

    // Pixels that differ, and where the first one is.
    static std::string compare(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got) {
        // Both images must have the same size, as got is indexed up to the length of want. Alpha
        // is not compared.
        int32_t wrong = 0;
        std::string first;
        for (size_t i = 0; i < want.size(); i += 4) {
            if (want[i] == got[i] && want[i + 1] == got[i + 1] && want[i + 2] == got[i + 2])
                continue;
            if (wrong++ == 0) {
                const size_t pixel = i / 4;
                // Rows run top down, so byte 2568 is pixel 642, reported as (2,1).
                first = " first at (" + std::to_string(pixel % testWindowWidth) + "," +
                        std::to_string(pixel / testWindowWidth) + ")";
            }
        }
        return wrong == 0 ? std::string() : std::to_string(wrong) + " pixels differ," + first;
    }
};

const Vec4 shadowColour = {0.3f, 0.3f, 0.3f, 0.3f};
const Vec4 white = {1.0f, 1.0f, 1.0f, 1.0f};

TEST_F(TextBatchTest, DrawsTheSamePixelsAsItsLayersDrawnOneAfterTheOther) {
    TextBatch batch;
    createTextBatch(batch);
    const struct {
        const char* what;
        const char* text;
        Vec2 scale;
        std::vector<TextLayer> layers;
        Vec2 shift;
        int32_t blankCells = 0;  // cells that show nothing: no quad
    } cases[] = {
        {"page with shadow",
         "Hello, World!\n  line two {~}\r\nthird\tline \xC1\xA0@",
         {2.0f, 2.0f},
         {{{40.0f, 192.0f + 10.0f / 3.0f}, shadowColour}, {{40.0f, 192.0f}, white}},
         {0.0f, 0.0f},
         2},
        {"sliding, fractional shift",
         "#include <intro>\nint main();",
         {2.0f, 2.0f},
         {{{43.333332f, 103.333336f}, shadowColour}, {{40.0f, 100.0f}, white}},
         {217.37f, 0.0f}},
        {"text covers shadow",
         "WWWW\nMMMM",
         {4.0f, 4.0f},
         {{{13.0f, 13.0f}, {1.0f, 0.0f, 0.0f, 1.0f}}, {{10.0f, 10.0f}, {0.0f, 1.0f, 0.0f, 1.0f}}},
         {0.0f, 0.0f}},
        {"one layer, uneven scale",
         "AbC\n\ndEf",
         {3.0f, 1.0f},
         {{{7.0f, 300.0f}, {1.0f, 0.6f, 0.2f, 1.0f}}},
         {0.0f, 0.0f}},
        {"nothing to draw", " \r\n ", {2.0f, 2.0f}, {{{10.0f, 10.0f}, white}}, {0.0f, 0.0f}},
        {"all but one column right of the window",
         "||||\n||||",
         {2.0f, 2.0f},
         {{{12.0f, 40.0f}, shadowColour}, {{0.0f, 40.0f}, white}},
         {631.0f, 0.0f}},
        {"wholly right of the window",
         "AB",
         {2.0f, 2.0f},
         {{{0.0f, 40.0f}, white}},
         {640.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> want = drawnLayerByLayer(c.text, c.scale, c.layers, c.shift);
        const std::vector<uint8_t> got = drawnByBatch(batch, c.text, c.scale, c.layers, c.shift);
        EXPECT_EQ(compare(want, got), "") << c.what;
        EXPECT_EQ(batch.quadCount,
                  (countGlyphQuads(c.text) - c.blankCells) * static_cast<int32_t>(c.layers.size()))
            << c.what;
    }
}

TEST_F(TextBatchTest, FollowsTheScreenSizeAndLeavesOutQuadsBeyondItsCapacity) {
    TextBatch batch;
    createTextBatch(batch);
    const std::vector<TextLayer> layer = {{{20.0f, 20.0f}, white}};
    // A screen of half the window's size: everything is drawn twice as large.
    const ScreenLayout half = {testWindowWidth / 2, testWindowHeight / 2, 1};
    EXPECT_EQ(compare(drawnLayerByLayer("ABC", {1.0f, 1.0f}, layer, {5.0f, 0.0f}, half),
                      drawnByBatch(batch, "ABC", {1.0f, 1.0f}, layer, {5.0f, 0.0f}, half)),
              "");

    // A full batch of '#' in lines of 60, then "ABC" on a line of its own: left out.
    std::string full;
    for (int32_t glyph = 0; glyph < textBatchQuads; ++glyph) full += glyph % 60 == 59 ? "#\n" : "#";
    const std::vector<uint8_t> want = drawnLayerByLayer(full.c_str(), {1.0f, 1.0f}, layer, {});
    const std::vector<uint8_t> got =
        drawnByBatch(batch, (full + "\nABC").c_str(), {1.0f, 1.0f}, layer, {});
    EXPECT_EQ(batch.quadCount, textBatchQuads);
    EXPECT_EQ(compare(want, got), "");
}

}  // namespace
