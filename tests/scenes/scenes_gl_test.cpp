// The show drawn by the real director into a real GLES 3.0 context, pixels read back: where
// the logo and the badge land, the floor's colours, the opening's flashes, the main scene's
// entry and returns, and a window-size change made during the opening.
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "embedded_assets.h"
#include "gfx/shader_program.h"
#include "gl_test_context.h"
#include "scenes/flash_rows.h"
#include "scenes/show.h"
#include "show_replay.h"

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr Rgba magenta = {255, 0, 255, 255};

Show show;

// An embedded BMP decoded top row first, as it appears on screen.
struct AssetImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Rgba> texels;
    Rgba at(int32_t x, int32_t y) const { return texels[static_cast<size_t>(y * width + x)]; }
};

AssetImage decode(const unsigned char* data, size_t size) {
    AssetImage picture;
    int channels = 0;
    stbi_set_flip_vertically_on_load(0);
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &picture.width,
                                                  &picture.height, &channels, 4);
    if (pixels == nullptr) return picture;
    const Rgba* first = reinterpret_cast<const Rgba*>(pixels);
    picture.texels.assign(first, first + picture.width * picture.height);
    stbi_image_free(pixels);
    return picture;
}

struct Frame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;
    Rgba at(int32_t x, int32_t y) const {
        const uint8_t* p = &bytes[static_cast<size_t>(y * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

Frame grab() {
    const ScreenLayout& layout = replayScreen.layout;
    return {layout.width, layout.height, readPixelsTopDown(layout.width, layout.height)};
}

bool near(Rgba a, Rgba b, int tolerance = 1) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

struct Check {
    int32_t compared = 0;
    int32_t wrong = 0;
};

// Compares the picture drawn with its top-left at (left, top) and `scale` screen pixels per
// texel: every opaque texel's screen pixels inside the window must show that texel, and, when
// `clear` is given, every other pixel of the window must show the clear colour.
Check compareDrawn(const Frame& frame, const AssetImage& picture, int32_t left, int32_t top,
                   int32_t scale, const Rgba* clear) {
    Check check;
    for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) {
            const int32_t tx = x - left;
            const int32_t ty = y - top;
            const bool inside =
                tx >= 0 && ty >= 0 && tx < picture.width * scale && ty < picture.height * scale;
            const Rgba texel = inside ? picture.at(tx / scale, ty / scale) : Rgba{};
            if (inside && texel.a == 255) {
                ++check.compared;
                if (!near(frame.at(x, y), texel)) ++check.wrong;
            } else if (clear != nullptr) {
                ++check.compared;
                if (!near(frame.at(x, y), *clear, 0)) ++check.wrong;
            }
        }
    }
    return check;
}

void setWindow(int32_t width, int32_t height) { resizeReplay(width, height); }

ScreenLayout screen() { return replayScreen.layout; }

// The program's start-up from the viewport on, as a fresh program makes it: the tests run in
// one process (whole or shuffled) as well as one per process under CTest.
void startTestShow(int32_t width, int32_t height) {
    ASSERT_NE(openGlTestContext(1920, 1080), nullptr) << "no GLES 3.0 context (DISPLAY unset?)";
    restartShow(show, width, height);
}

void drawFrame(float time, int32_t order, int32_t row) {
    drawShowFrame(show, takeReplayInputs(time, order, row));
}

// The badge's frame as the show draws it, at `time`, taking the display's layout change.
void drawBadgeAt(float time) {
    const FrameInputs inputs = takeReplayInputs(time, 0, 0);
    drawBadgeFrame(show.badge, inputs.time, inputs.screen, inputs.layoutChanged);
}

Rgba clearColour() {
    float c[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
    const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(v * 255.0f)); };
    return {byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3])};
}

void clearTo(Rgba colour) {
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

std::vector<float> uniformOf(GLuint program, const char* name, int32_t count) {
    std::vector<float> values(static_cast<size_t>(count));
    glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
    return values;
}

TEST(Overlays, LogoStandsAtTheTopCentreScaledByTheUiScale) {
    startTestShow(640, 480);
    const AssetImage logoPicture = decode(logoImage, logoImageSize);
    ASSERT_EQ(logoPicture.width, logoWidth);
    ASSERT_EQ(logoPicture.height, logoHeight);

    struct Case {
        int32_t width, height, left, scale;
    };
    for (const Case& c : {Case{640, 480, 160, 1}, Case{1920, 1080, 640, 2}}) {
        setWindow(c.width, c.height);
        updateLayout(show, screen());
        clearTo(magenta);
        drawLogo(show.logo);
        const Check check = compareDrawn(grab(), logoPicture, c.left, 0, c.scale, &magenta);
        EXPECT_EQ(check.wrong, 0) << c.width << " x " << c.height;
    }
}

TEST(Overlays, BadgeRisesFromBelowIntoTheCornerAndRests) {
    startTestShow(640, 480);
    const AssetImage badgePicture = decode(badgeImage, badgeImageSize);
    ASSERT_EQ(badgePicture.width, badgeWidth);

    struct Case {
        int32_t width, height, left, top, scale;
    };
    for (const Case& c : {Case{640, 480, 504, 440, 2}, Case{1920, 1080, 1656, 1008, 4}}) {
        setWindow(c.width, c.height);
        replayScreen.layoutChanged = false;
        placeBadgeAtRest(show.badge, screen());
        show.badge.rising = true;
        show.badge.riseStart = 3.0f;

        // First frame of the rise: one badge height below rest, its top edge at height - 8.
        clearTo(magenta);
        drawBadgeAt(3.0f);
        EXPECT_TRUE(show.badge.rising);
        Check check = compareDrawn(grab(), badgePicture, c.left, c.height - 8, c.scale, &magenta);
        EXPECT_EQ(check.wrong, 0) << c.width << ": rise start";

        // Half way: e = cos(2 x 0.4) puts it part of the way up.
        clearTo(magenta);
        drawBadgeAt(3.4f);
        const int32_t halfway =
            c.top + static_cast<int32_t>(std::lround(16 * c.scale * std::cos(0.8f)));
        check = compareDrawn(grab(), badgePicture, c.left, halfway, c.scale, &magenta);
        EXPECT_EQ(check.wrong, 0) << c.width << ": rising";

        // After about 0.775 s the rise ends exactly at rest and stays there.
        for (float t : {3.8f, 5.0f}) {
            clearTo(magenta);
            drawBadgeAt(t);
            EXPECT_FALSE(show.badge.rising);
            check = compareDrawn(grab(), badgePicture, c.left, c.top, c.scale, &magenta);
            EXPECT_EQ(check.wrong, 0) << c.width << ": at rest, t " << t;
        }
    }
}

TEST(Overlays, SizeChangeDuringTheRiseMovesTheBadgeInTheSameFrame) {
    startTestShow(640, 480);
    const AssetImage badgePicture = decode(badgeImage, badgeImageSize);
    replayScreen.layoutChanged = false;
    show.badge.riseStart = 9.0f;
    drawBadgeAt(9.2f);

    // The frame that sees the change puts the badge at rest in the new corner ...
    setWindow(1920, 1080);
    clearTo(magenta);
    drawBadgeAt(9.3f);
    EXPECT_TRUE(show.badge.rising);
    EXPECT_EQ(compareDrawn(grab(), badgePicture, 1656, 1008, 4, &magenta).wrong, 0);

    // ... and the rise goes on from there on the next frame.
    replayScreen.layoutChanged = false;
    clearTo(magenta);
    drawBadgeAt(9.4f);
    const int32_t top = 1008 + static_cast<int32_t>(std::lround(64 * std::cos(0.8f)));
    EXPECT_EQ(compareDrawn(grab(), badgePicture, 1656, top, 4, &magenta).wrong, 0);
}

TEST(Floor, EvenSquaresAreBlueAndOddSquaresPink) {
    startTestShow(640, 480);
    clearTo(magenta);
    updateCamera(show.camera, 0.0f);
    drawFloor(show.floor, show.camera);
    const Frame frame = grab();

    // Each square's centre lies on its diagonal from vertex 0 to vertex 2, so it shows the
    // mean of those two vertices' colours.
    const auto centreColour = [](const Vec3* colours) {
        const auto mean = [](float a, float b) {
            return static_cast<uint8_t>(std::lround((a + b) * 127.5f));
        };
        return Rgba{mean(colours[0].x, colours[2].x), mean(colours[0].y, colours[2].y),
                    mean(colours[0].z, colours[2].z), 255};
    };
    struct Case {
        int32_t row, col;
        bool even;
    };
    constexpr int32_t half = floorSquaresPerSide / 2;  // the square just beyond the centre
    for (const Case& c :
         {Case{half, half, true}, Case{half, half + 1, false}, Case{half + 1, half, false},
          Case{half + 2, half - 2, true}, Case{half - 4, half - 4, true}}) {
        const float x = c.col - half + 0.5f;
        const float z = c.row - half + 0.5f;
        const Mat4 toClip = show.camera.projection * show.camera.view;
        float clip[4];
        for (int32_t r = 0; r < 4; ++r) {
            clip[r] = toClip.m[r] * x + toClip.m[8 + r] * z + toClip.m[12 + r];
        }
        const int32_t px = static_cast<int32_t>((clip[0] / clip[3] + 1.0f) * 0.5f * 640.0f);
        const int32_t py = static_cast<int32_t>((1.0f - clip[1] / clip[3]) * 0.5f * 480.0f);
        ASSERT_TRUE(px >= 0 && px < 640 && py >= 0 && py < 480);
        const Rgba expected = centreColour(c.even ? evenSquareColours : oddSquareColours);
        const Rgba seen = frame.at(px, py);
        EXPECT_TRUE(near(seen, expected, 4))
            << "square " << c.row << "," << c.col << " at " << px << "," << py << ": "
            << int(seen.r) << " " << int(seen.g) << " " << int(seen.b);
    }
    // The floor does not reach the top of the window at this camera angle.
    EXPECT_TRUE(near(frame.at(320, 2), magenta, 0));
}

// The background shader against the formula evaluated on the CPU at a grid of pixels.
TEST(Background, PaintsTheTwoDistanceFieldsAsTravellingBands) {
    startTestShow(640, 480);
    const auto channel = [](float value) {
        return static_cast<int>(std::lround(std::min(1.0f, std::max(0.0f, value)) * 255.0f));
    };
    for (float t : {0.0f, 1.3f, 7.9f}) {
        clearTo(magenta);
        setBackgroundFrame(show.background, t, screen());
        drawBackgroundQuad();
        const Frame frame = grab();
        int32_t compared = 0;
        for (int32_t py = 5; py < 480; py += 37) {
            for (int32_t px = 3; px < 640; px += 41) {
                // Pixel centre to the shader's texture coordinate: v = 0 at the top edge.
                float ux = (px + 0.5f) / 640.0f - 0.5f;
                const float uy = (py + 0.5f) / 480.0f - 0.5f;
                ux = ux * 640.0f / 480.0f;
                const float ox = std::sin(4 * t) * 0.4f;
                const float oy = std::cos(t) * 0.2f;
                const float a = 3 * t;
                const float sx = ux + ox;
                const float sy = uy + oy;
                const float rx = std::cos(a) * sx - std::sin(a) * sy;
                const float ry = std::sin(a) * sx + std::cos(a) * sy;
                const float d1 = std::max(std::fabs(rx), std::fabs(ry)) - 0.2f;
                const float d2 =
                    std::hypot(ux - ox, uy - oy) - (0.2f + std::max(0.0f, std::sin(t) * 0.4f));
                const float p1 = d1 - t;
                const float p2 = d2 - t;
                // Near a pole of tan the blue term is too steep to compare.
                if (std::fabs(std::cos(p1)) < 0.1f || std::fabs(std::cos(p2)) < 0.1f) continue;
                const Rgba want = {
                    uint8_t(channel(std::fabs(std::sin(p1)) * std::fabs(std::sin(p2)))),
                    uint8_t(channel(std::fabs(std::cos(p1)) * std::fabs(std::cos(p2)))),
                    uint8_t(channel(std::fabs(std::tan(p1)) * std::fabs(std::tan(p2)))), 255};
                const Rgba seen = frame.at(px, py);
                ++compared;
                EXPECT_TRUE(near(seen, want, 3))
                    << "t " << t << " pixel " << px << "," << py << ": " << int(seen.r) << " "
                    << int(seen.g) << " " << int(seen.b) << " want " << int(want.r) << " "
                    << int(want.g) << " " << int(want.b);
            }
        }
        EXPECT_GT(compared, 50) << "t " << t;
    }
}

// After days in the main scene the background is the picture of the same moment into its
// 2 pi period: the shader's time is reduced in double before it is sent, and loses nothing.
TEST(Background, DrawsTheSamePictureAfterDaysOfWholePeriods) {
    startTestShow(640, 480);
    for (const double t : {1.3, 4.7}) {
        clearTo(magenta);
        setBackgroundFrame(show.background, t, screen());
        drawBackgroundQuad();
        const Frame early = grab();
        for (const double days : {3.0, 30.0}) {
            const double periods = std::floor(days * 86400.0 / backgroundPeriodSeconds);
            clearTo(magenta);
            setBackgroundFrame(show.background, periods * backgroundPeriodSeconds + t, screen());
            drawBackgroundQuad();
            const Frame late = grab();
            int32_t largest = 0;
            for (size_t i = 0; i < early.bytes.size(); ++i) {
                largest = std::max(largest, std::abs(early.bytes[i] - late.bytes[i]));
            }
            EXPECT_LE(largest, 1) << "t " << t << " after " << periods << " periods";
        }
    }
}

TEST(TextPages, PageIsDrawnCentredWithItsShadowAndSlides) {
    startTestShow(640, 480);
    const auto isWhite = [](Rgba c) { return c.r == 255 && c.g == 255 && c.b == 255; };
    const auto isShadow = [](Rgba c) { return c.r >= 70 && c.r <= 85 && c.g == c.r && c.b == c.r; };
    struct Extent {
        int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, white = 0;
    };
    const auto whiteExtent = [&](const Frame& frame) {
        Extent e;
        for (int32_t y = 0; y < frame.height; ++y) {
            for (int32_t x = 0; x < frame.width; ++x) {
                if (!isWhite(frame.at(x, y))) continue;
                ++e.white;
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
        }
        return e;
    };

    // Page 0 at rest: 28 cells of 20 x 32 pixels from (40, 192), four lines.
    show.pages.slideOffset = 0.0f;
    clearTo(magenta);
    drawTextPage(show.pages, show.pageDrawing, show.textRenderer, screen());
    const Frame frame = grab();
    const Extent rest = whiteExtent(frame);
    ASSERT_GT(rest.white, 1000);
    EXPECT_GE(rest.left, 40);
    EXPECT_LT(rest.right, 40 + 28 * 20);
    EXPECT_GE(rest.top, 192);
    EXPECT_LT(rest.bottom, 192 + 4 * 32);
    // Every pixel of the block is text, shadow or untouched; the shadow is the text moved
    // 10/3 pixels right and down, so it shows wherever the text does not cover it.
    int32_t shadowed = 0;
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            const Rgba c = frame.at(x, y);
            EXPECT_TRUE(isWhite(c) || isShadow(c) || near(c, magenta, 0)) << x << "," << y;
            if (!isWhite(c) || x + 3 >= 640 || y + 3 >= 480) continue;
            const Rgba below = frame.at(x + 3, y + 3);
            EXPECT_TRUE(isWhite(below) || isShadow(below)) << "no shadow below " << x << "," << y;
            shadowed += isShadow(below);
        }
    }
    EXPECT_GT(shadowed, 200);

    // Sliding moves the whole page right by the offset.
    show.pages.slideOffset = 200.0f;
    clearTo(magenta);
    drawTextPage(show.pages, show.pageDrawing, show.textRenderer, screen());
    const Extent slid = whiteExtent(grab());
    EXPECT_EQ(slid.left, rest.left + 200);
    EXPECT_EQ(slid.top, rest.top);
}

TEST(Opening, ClearColourFlashesOnTheFlashRowsOfTheFirstOrder) {
    startTestShow(640, 480);
    FlashDraws draws;  // the show's sequence from its start (flash_colours_test pins it)
    seedFlashDraws(draws, 1);
    std::vector<Rgba> expected;
    for (int32_t flash = 0; flash < 3; ++flash) {
        const int32_t r = nextFlashDraw(draws), g = nextFlashDraw(draws), b = nextFlashDraw(draws);
        expected.push_back({uint8_t(r % 256), uint8_t(g % 256), uint8_t(b % 256), 255});
    }

    struct Step {
        int32_t row;
        int32_t colour;  // index into expected after the frame, -1 = still black
    };
    const auto& rows = openingFlashRows;
    ASSERT_GE(rows.size(), 4u);
    const Step steps[] = {
        {0, -1},      {rows[0] - 1, -1}, {rows[0], 0},     {rows[0], 0}, {rows[0] + 1, 0},
        {rows[1], 1}, {rows[1] + 1, 1},  {rows[2] + 1, 1}, {rows[3], 2}, {63, 2}};
    // A repeated row flashes once; the third flash row is stepped over, as a slow frame would,
    // so its flash is skipped and the fourth draws the next colour of the sequence.
    float time = 0.0f;
    for (const Step& step : steps) {
        const Rgba before = clearColour();
        drawFrame(time += 0.1f, 0, step.row);
        // The frame shows the colour from before its own flash, over the whole window.
        const Check check = compareDrawn(grab(), AssetImage{}, 0, 0, 1, &before);
        EXPECT_EQ(check.wrong, 0) << "row " << step.row;
        const Rgba want = step.colour < 0 ? Rgba{0, 0, 0, 255} : expected[step.colour];
        EXPECT_TRUE(near(clearColour(), want, 0)) << "row " << step.row;
    }
    EXPECT_EQ(show.director.scene, 0);
    EXPECT_FALSE(show.director.overlayOn);
}

TEST(Director, MainSceneStartsOnOrderOneAndKeepsTheBadgeAfterwards) {
    startTestShow(640, 480);
    const AssetImage logoPicture = decode(logoImage, logoImageSize);
    const AssetImage badgePicture = decode(badgeImage, badgeImageSize);
    drawFrame(0.5f, 0, 10);
    drawFrame(7.5f, 0, 63);
    EXPECT_EQ(show.director.scene, 0);

    drawFrame(8.0f, 1, 0);
    EXPECT_EQ(show.director.scene, 1);
    EXPECT_TRUE(show.director.overlayOn);
    EXPECT_FLOAT_EQ(show.director.mainSceneStart, 8.0f);
    EXPECT_FLOAT_EQ(show.badge.riseStart, 8.0f);
    EXPECT_FLOAT_EQ(show.pages.pageTimer, 8.0f);
    EXPECT_FLOAT_EQ(show.pages.slideOffset, 640.0f);  // page 0 waits outside the right edge
    EXPECT_TRUE(show.badge.rising);
    Frame frame = grab();
    EXPECT_EQ(compareDrawn(frame, logoPicture, 160, 0, 1, nullptr).wrong, 0);
    EXPECT_EQ(compareDrawn(frame, badgePicture, 504, 472, 2, nullptr).wrong, 0);
    // The background covers the window: its pattern at scene time 0 is far from uniform.
    int32_t lit = 0;
    for (int32_t y = 130; y < 200; y += 7) {
        for (int32_t x = 0; x < 640; x += 7) lit += frame.at(x, y).r + frame.at(x, y).g > 64;
    }
    EXPECT_GT(lit, 100);

    drawFrame(9.0f, 1, 8);  // the rise has ended by now
    EXPECT_FALSE(show.badge.rising);

    // Order 2, then 1 again: the main scene goes on without restarting.
    drawFrame(20.0f, 2, 0);
    drawFrame(30.0f, 1, 0);
    EXPECT_EQ(show.director.scene, 1);
    EXPECT_FLOAT_EQ(show.director.mainSceneStart, 8.0f);

    // Back to order 0: the opening, with the badge still drawn at rest on top.
    drawFrame(40.0f, 0, 0);
    EXPECT_EQ(show.director.scene, 0);
    frame = grab();
    const Rgba black = {0, 0, 0, 255};
    EXPECT_EQ(compareDrawn(frame, badgePicture, 504, 440, 2, &black).wrong, 0);

    // A new entry restarts the scene clock and pages but does not replay the rise.
    drawFrame(50.0f, 1, 0);
    EXPECT_FLOAT_EQ(show.director.mainSceneStart, 50.0f);
    EXPECT_FLOAT_EQ(show.badge.riseStart, 50.0f);
    EXPECT_FALSE(show.badge.rising);
    EXPECT_EQ(compareDrawn(grab(), badgePicture, 504, 440, 2, nullptr).wrong, 0);
}

TEST(Director, SizeChangeDuringTheOpeningReachesTheMainScene) {
    startTestShow(640, 480);
    const AssetImage logoPicture = decode(logoImage, logoImageSize);
    const AssetImage badgePicture = decode(badgeImage, badgeImageSize);
    drawFrame(0.5f, 0, 0);

    setWindow(1920, 1080);  // as the F11 key does, between two opening frames
    drawFrame(1.0f, 0, 1);
    EXPECT_FALSE(replayScreen.layoutChanged);
    drawFrame(1.5f, 0, 2);

    drawFrame(8.0f, 1, 0);
    const Frame frame = grab();
    // Background, floor, logo and text all use the new size on the first main-scene frame.
    const GLuint background = show.background.quad.program.id;
    // The background's map to the shapes' frames scales u by the aspect (the circle's x).
    EXPECT_FLOAT_EQ(uniformOf(background, "toShapes", 16)[2], 1920.0f / 1080.0f);
    EXPECT_FLOAT_EQ(uniformOf(show.floor.program.id, "projection", 16)[0],
                    1.7320509f / 1920.0f * 1080.0f);
    EXPECT_EQ(compareDrawn(frame, logoPicture, 640, 0, 2, nullptr).wrong, 0);
    EXPECT_FLOAT_EQ(show.pages.textScale.x, 4.0f);
    EXPECT_FLOAT_EQ(show.pages.textOrigin.x, (1920.0f - 28 * 40) / 2);
    EXPECT_FLOAT_EQ(show.pages.slideOffset, 1920.0f);
    // The badge starts its first rise below the new corner, not at a resting place.
    EXPECT_TRUE(show.badge.rising);
    EXPECT_EQ(compareDrawn(frame, badgePicture, 1656, 1072, 4, nullptr).wrong, 0);
    EXPECT_FALSE(show.layoutPending);

    // ... and rises to rest there.
    drawFrame(9.0f, 1, 8);
    EXPECT_FALSE(show.badge.rising);
    EXPECT_EQ(compareDrawn(grab(), badgePicture, 1656, 1008, 4, nullptr).wrong, 0);
}

}  // namespace
