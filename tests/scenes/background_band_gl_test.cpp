// The background is drawn only in the band above the floor, strip by strip. The rows left out
// must be floor in every case (the picture is the same as with the whole background), and each
// strip must end close below the floor's top edge within its columns (or it saves nothing).
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gl_test_context.h"
#include "scenes/background_band.h"
#include "scenes/screen_shape.h"
#include "scenes/show.h"
#include "show_replay.h"

namespace {

Show bandShow;

std::vector<uint8_t> drawn(float sceneSeconds, const BackgroundBand& band, ScreenLayout screen) {
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawBackgroundAndFloor(bandShow.background, bandShow.floor, bandShow.camera, sceneSeconds, band,
                           screen);
    return readPixelsTopDown(screen.width, screen.height);
}

int32_t differingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int32_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
}

// The floor alone over the clear colour (magenta).
std::vector<uint8_t> floorAlone(ScreenLayout screen) {
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawFloor(bandShow.floor, bandShow.camera);
    return readPixelsTopDown(screen.width, screen.height);
}

// The lowest row with a pixel of the clear colour in columns [left, right); -1 if none.
int32_t lowestUncoveredRow(const std::vector<uint8_t>& pixels, ScreenLayout screen, int32_t left,
                           int32_t right) {
    for (int32_t y = screen.height - 1; y >= 0; --y) {
        for (int32_t x = left; x < right; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * screen.width + x) * 4];
            if (p[0] == 255 && p[1] == 0 && p[2] == 255) return y;
        }
    }
    return -1;
}

ScreenLayout startBandShow(int32_t width, int32_t height) {
    restartShow(bandShow, width, height);
    return screenLayoutFor(width, height);
}

TEST(BackgroundBand, LeavesOutOnlyFloorRowsAndEndsCloseBelowTheFloorsTopEdge) {
    ASSERT_NE(openGlTestContext(1920, 1080), nullptr) << "no GLES 3.0 context (DISPLAY unset?)";
    int32_t banded = 0;
    int32_t unevenBands = 0;
    for (const auto& [width, height] :
         {std::pair{640, 480}, std::pair{1920, 1080}, std::pair{480, 640}, std::pair{1366, 768}}) {
        const ScreenLayout screen = startBandShow(width, height);
        // A turn of the camera (about 15.7 s) in uneven steps.
        for (float t = 0.0f; t < 16.0f; t += 1.37f) {
            updateCamera(bandShow.camera, t);
            const BackgroundBand band = backgroundBand(bandShow.camera, screen);
            const std::string at = std::to_string(width) + "x" + std::to_string(height) + " at " +
                                   std::to_string(t) + " s";
            EXPECT_EQ(
                differingBytes(drawn(t, band, screen), drawn(t, wholeWindowBand(screen), screen)),
                0)
                << at;
            const std::vector<uint8_t> floor = floorAlone(screen);
            bool uneven = false;
            for (int32_t strip = 0; strip < backgroundStrips; ++strip) {
                const int32_t rows = band.rows[strip];
                uneven = uneven || rows != band.rows[0];
                if (rows == height) continue;
                ++banded;
                const int32_t lowest = lowestUncoveredRow(floor, screen, stripLeft(strip, width),
                                                          stripLeft(strip + 1, width));
                const std::string where =
                    at + ", strip " + std::to_string(strip) + ", " + std::to_string(rows) + " rows";
                EXPECT_LT(lowest, rows) << where;
                EXPECT_LE(rows - lowest, 5)
                    << where << ": the strip ends far below the floor's top edge";
            }
            unevenBands += uneven;
        }
    }
    EXPECT_GT(banded, 80) << "the band hardly ever leaves out a row";
    EXPECT_GT(unevenBands, 10) << "the strips hardly ever follow the floor's edge";
}

// Seen from just beyond its edge, low and level, the floor is a strip across the window with
// background above and below it: no band.
TEST(BackgroundBand, CoversTheWholeWindowWhenTheFloorLeavesTheBottomCornersFree) {
    ASSERT_NE(openGlTestContext(1920, 1080), nullptr) << "no GLES 3.0 context (DISPLAY unset?)";
    const ScreenLayout screen = startBandShow(640, 480);
    const float beyondEdge = floorSquaresPerSide / 2 + 2.0f;
    bandShow.camera.view = lookAt({0.0f, 0.5f, beyondEdge}, {0.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f});
    const BackgroundBand band = backgroundBand(bandShow.camera, screen);
    for (const int32_t rows : band.rows) EXPECT_EQ(rows, 480);
    EXPECT_EQ(
        differingBytes(drawn(2.0f, band, screen), drawn(2.0f, wholeWindowBand(screen), screen)), 0);
}

}  // namespace
