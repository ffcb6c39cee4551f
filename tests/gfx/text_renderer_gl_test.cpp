/*
 * Draws text into a real GL window, reads the pixels back and compares them with an image computed
 * on the CPU from the fixture glyphs. The drawing tests clear the window, call drawTextLayer, then
 * pass the result of expectedImage to expectWindow. SetUp must have opened the window and filled
 * the font before renderer() is first called, because the renderer is built on that call. One
 * renderer then serves all the draws of a test, so its remembered colour and projection are
 * exercised too.
 */
#include "gfx/text_renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bmp_fixture.h"
#include "gl_helpers.h"
#include "gl_test_context.h"

namespace {

struct Rgb {
    int32_t r, g, b;
};

constexpr Rgb clearRgb = {0, 0, 128};

// A glyph cell expected on screen: which glyph, and its cell column and line from `position`.
struct Cell {
    int32_t glyph;
    int32_t column;
    int32_t line;
};

class TextRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This style runs the binary again for a death test instead of carrying on in a forked
        // copy, so the child passes through SetUp and opens its own window.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_TRUE(openTestWindow()) << "needs DISPLAY (run under scripts/with-xvfb)";
        // The scenes draw with back-face culling on: glyph quads must be front faces.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        font = makeFixtureFont();
    }

    // Back faces and counter-clockwise fronts are GL's initial settings, so only the enable has to
    // be undone.
    void TearDown() override { glDisable(GL_CULL_FACE); }

    TextRenderer& renderer() {
        // GL gives no generated object the name 0, so 0 here means not built yet.
        if (built.font.id == 0) createTextRenderer(built, font.data(), font.size());
        return built;
    }

    static void clear() {
        glClearColor(clearRgb.r / 255.0f, clearRgb.g / 255.0f, clearRgb.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The whole window as it should look: clear colour, glyph pixels of `cells` in `colour`.
    static std::vector<Rgb> expectedImage(const std::vector<Cell>& cells, int32_t x, int32_t y,
                                          int32_t sx, int32_t sy, Rgb colour) {
        // Rows run from the top down, matching the order readPixelsTopDown returns.
        std::vector<Rgb> image(static_cast<size_t>(testWindowWidth) * testWindowHeight, clearRgb);
        for (const Cell& cell : cells) {
            for (int32_t ly = 0; ly < 16; ++ly) {
                for (int32_t lx = 0; lx < 10; ++lx) {
                    // Blank glyph pixels leave the image as it was, so two glyphs in one cell show
                    // the union of their pixels, as the carriage return case needs.
                    if (!fixtureGlyphPixel(cell.glyph, lx, ly)) continue;
                    // With x 100 and sx 2, pixel 3 of column 1 starts at 100 + (10 + 3) * 2 = 126
                    // and covers 126 and 127.
                    const int32_t left = x + (cell.column * 10 + lx) * sx;
                    const int32_t top = y + (cell.line * 16 + ly) * sy;
                    // Nothing is clipped here: the cells a test lists must lie wholly inside the
                    // window, or the index leaves the image.
                    for (int32_t py = top; py < top + sy; ++py) {
                        for (int32_t px = left; px < left + sx; ++px)
                            image[static_cast<size_t>(py) * testWindowWidth + px] = colour;
                    }
                }
            }
        }
        return image;
    }

    // Compares the window with `expected`, allowing one step of rounding per channel.
    static void expectWindow(const std::vector<Rgb>& expected, const std::string& what) {
        const std::vector<uint8_t> pixels = readPixelsTopDown(testWindowWidth, testWindowHeight);
        int32_t wrong = 0;
        std::string first;
        for (size_t i = 0; i < expected.size(); ++i) {
            const Rgb e = expected[i];
            // Four bytes per pixel are read back; the fourth, alpha, is not compared.
            const uint8_t* p = &pixels[i * 4];
            if (std::abs(p[0] - e.r) > 1 || std::abs(p[1] - e.g) > 1 || std::abs(p[2] - e.b) > 1) {
                // Every mismatch is counted but only the first is described. In a window 640 wide,
                // index 1290 is reported as (10,2).
                if (wrong++ == 0) {
                    first = "first at (" + std::to_string(i % testWindowWidth) + "," +
                            std::to_string(i / testWindowWidth) + "): got " + std::to_string(p[0]) +
                            "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + " want " +
                            std::to_string(e.r) + "," + std::to_string(e.g) + "," +
                            std::to_string(e.b);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << what << ": " << first;
    }

    std::vector<uint8_t> font;
    TextRenderer built;
};

TEST_F(TextRendererTest, LaysOutGlyphsWithScaleAdvanceAndLineBreaks) {
    const struct {
        const char* text;
        std::vector<Cell> cells;
    } cases[] = {
        {"", {}},
        {" \r\n \n", {}},
        {"A", {{'A', 0, 0}}},
        {"AB", {{'A', 0, 0}, {'B', 1, 0}}},
        {"A\nB", {{'A', 0, 0}, {'B', 0, 1}}},
        {"A\r\nB", {{'A', 0, 0}, {'B', 0, 1}}},
        {"AA\rB", {{'A', 0, 0}, {'A', 1, 0}, {'B', 0, 0}}},  // carriage return overprints
        {" \tA", {{'A', 2, 0}}},                             // space and tab both advance
        {"\x7f"
         "B",
         {{'B', 1, 0}}},                           // 127 is blank
        {"\xC1\xC2", {{'A', 0, 0}, {'B', 1, 0}}},  // 193, 194 show 65, 66
        {"\xA0"
         "A",
         {{'A', 1, 0}}},  // 160 is a blank cell
        {"B\n\nA", {{'B', 0, 0}, {'A', 0, 2}}},
    };
    const Vec4 colour = {1.0f, 0.6f, 0.2f, 1.0f};
    // The colour above in bytes: 0.6 * 255 = 153 and 0.2 * 255 = 51.
    const Rgb shown = {255, 153, 51};
    for (const auto& c : cases) {
        clear();
        // The two scales differ, so swapping the axes would fail; the draw after the loop makes x
        // the larger one.
        drawTextLayer(renderer(), c.text, {100.0f, 50.0f}, colour, {2.0f, 3.0f}, testScreen);
        expectWindow(expectedImage(c.cells, 100, 50, 2, 3, shown),
                     "text \"" + std::string(c.text) + "\"");
    }
    clear();
    drawTextLayer(renderer(), "AB", {7.0f, 300.0f}, colour, {3.0f, 1.0f}, testScreen);
    expectWindow(expectedImage({{'A', 0, 0}, {'B', 1, 0}}, 7, 300, 3, 1, shown), "scale 3 x 1");
}

TEST_F(TextRendererTest, ColourMultipliesGlyphsAndLowAlphaHidesThem) {
    const struct {
        Vec4 colour;
        bool visible;
        // 0.3 * 255 is 76.5, so 76 and 77 both pass within the tolerance. Blending at alpha 0.3
        // over the clear colour would give a blue of about 113 and fail. Not used when `visible`
        // is false.
        Rgb shown;
    } cases[] = {
        {{0.3f, 0.3f, 0.3f, 0.3f},
         true,
         {77, 77, 77}},  // the pages' shadow: opaque grey, no blending
        {{1.0f, 1.0f, 1.0f, 1.0f}, true, {255, 255, 255}},
        {{1.0f, 1.0f, 1.0f, 0.09f}, false, {}},
        {{0.3f, 0.3f, 0.3f, 0.3f}, true, {77, 77, 77}},  // a changed colour is uploaded again
        {{0.0f, 1.0f, 0.0f, 0.05f}, false, {}},
    };
    for (const auto& c : cases) {
        clear();
        drawTextLayer(renderer(), "AB", {20.0f, 20.0f}, c.colour, {1.0f, 1.0f}, testScreen);
        const std::vector<Cell> cells =
            c.visible ? std::vector<Cell>{{'A', 0, 0}, {'B', 1, 0}} : std::vector<Cell>{};
        expectWindow(expectedImage(cells, 20, 20, 1, 1, c.shown),
                     "alpha " + std::to_string(c.colour.w) + " red " + std::to_string(c.colour.x));
    }
}

// The window size in the display state is read at every character: a new size re-uploads the
// projection, so in a 640 x 480 window a 320 x 240 projection doubles everything.
TEST_F(TextRendererTest, ProjectionFollowsTheScreenSize) {
    const Vec4 white = {1.0f, 1.0f, 1.0f, 1.0f};
    const Rgb shown = {255, 255, 255};
    const struct {
        int32_t width;
        int32_t height;
        // Window pixels per projection unit, 640 / width. The last entry returns to the first
        // size, so the change must be noticed in both directions.
        int32_t magnify;
    } sizes[] = {{640, 480, 1}, {320, 240, 2}, {640, 480, 1}};
    for (const auto& s : sizes) {
        clear();
        drawTextLayer(renderer(), "A\nB", {100.0f, 50.0f}, white, {1.0f, 1.0f},
                      {s.width, s.height, 1});
        // The first matrix element maps the screen width onto clip space's span of 2: 2 / 640 =
        // 0.003125, 2 / 320 = 0.00625.
        EXPECT_FLOAT_EQ(renderer().projection.last[0], 2.0f / static_cast<float>(s.width));
        expectWindow(expectedImage({{'A', 0, 0}, {'B', 0, 1}}, 100 * s.magnify, 50 * s.magnify,
                                   s.magnify, s.magnify, shown),
                     "screen " + std::to_string(s.width) + "x" + std::to_string(s.height));
    }
}

TEST_F(TextRendererTest, LeavesItsProgramAndVertexArrayBoundEvenWhenNothingIsDrawn) {
    // Built before the bindings are cleared, so that whatever is bound afterwards comes from
    // drawTextLayer and not from creating the renderer.
    TextRenderer& r = renderer();
    glUseProgram(0);
    glBindVertexArray(0);
    drawTextLayer(r, " \n", {0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f}, testScreen);
    GLint value = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(static_cast<GLuint>(value), r.program.id);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
    EXPECT_EQ(static_cast<GLuint>(value), testTextBatch().mesh.vao);
    // Nothing was drawn, so nothing was uploaded yet either.
    EXPECT_EQ(r.projection.floatCount, 0);
}

TEST_F(TextRendererTest, FontThatCannotBeLoadedEndsTheProcessWithFailure) {
    const unsigned char notAnImage[] = "not an image";
    TextRenderer doomed;
    // The call runs in the child process, so the exit does not end the test run. The explicit
    // string matcher demands exactly this text on stderr; a bare string would be taken as a
    // regular expression to search for.
    EXPECT_EXIT(createTextRenderer(doomed, notAnImage, sizeof notAnImage),
                ::testing::ExitedWithCode(1),
                ::testing::Matcher<const std::string&>(
                    std::string("intro: cannot load the font texture\n")));
}

}  // namespace
