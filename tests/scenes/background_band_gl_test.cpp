// The background is drawn only in the band of rows above the floor. The rows left out must be
// floor in every case (the picture is the same as with the whole background), and the band
// must end close below the floor's top edge (or it saves nothing).
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gl_test_context.h"
#include "scenes/background_band.h"
#include "scenes/show.h"
#include "show_replay.h"

namespace {

Show bandShow;

std::vector<uint8_t> drawn(float sceneSeconds, int32_t rows, ScreenLayout screen) {
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawBackgroundAndFloor(bandShow.background, bandShow.floor, bandShow.camera, sceneSeconds, rows,
                           screen);
    return readPixelsTopDown(screen.width, screen.height);
}

int32_t differingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int32_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
}

// The lowest row with a pixel of the clear colour (magenta) after the floor alone; -1 if none.
int32_t lowestUncoveredRow(ScreenLayout screen) {
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawFloor(bandShow.floor, bandShow.camera);
    const std::vector<uint8_t> pixels = readPixelsTopDown(screen.width, screen.height);
    for (int32_t y = screen.height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < screen.width; ++x) {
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
    for (const auto& [width, height] :
         {std::pair{640, 480}, std::pair{1920, 1080}, std::pair{480, 640}}) {
        const ScreenLayout screen = startBandShow(width, height);
        // A turn of the camera (about 15.7 s) in uneven steps.
        for (float t = 0.0f; t < 16.0f; t += 1.37f) {
            updateCamera(bandShow.camera, t);
            const int32_t rows = backgroundRows(bandShow.camera, screen);
            const std::string at = std::to_string(width) + "x" + std::to_string(height) + " at " +
                                   std::to_string(t) + " s, " + std::to_string(rows) + " rows";
            EXPECT_EQ(differingBytes(drawn(t, rows, screen), drawn(t, height, screen)), 0) << at;
            if (rows == height) continue;
            ++banded;
            const int32_t lowest = lowestUncoveredRow(screen);
            EXPECT_LT(lowest, rows) << at;
            EXPECT_LE(rows - lowest, 5) << at << ": the band ends far below the floor's top edge";
        }
    }
    EXPECT_GT(banded, 10) << "the band hardly ever leaves out a row";
}

// Seen from just beyond its edge, low and level, the floor is a strip across the window with
// background above and below it: no band.
TEST(BackgroundBand, CoversTheWholeWindowWhenTheFloorLeavesTheBottomCornersFree) {
    ASSERT_NE(openGlTestContext(1920, 1080), nullptr) << "no GLES 3.0 context (DISPLAY unset?)";
    const ScreenLayout screen = startBandShow(640, 480);
    bandShow.camera.view = lookAt({0.0f, 0.5f, 14.0f}, {0.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f});
    const int32_t rows = backgroundRows(bandShow.camera, screen);
    EXPECT_EQ(rows, 480);
    EXPECT_EQ(differingBytes(drawn(2.0f, rows, screen), drawn(2.0f, 480, screen)), 0);
}

}  // namespace
