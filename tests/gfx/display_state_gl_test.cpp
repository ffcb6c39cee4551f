/*
 * Runs updateViewport against a real GL context and checks what it leaves in the GL viewport and
 * in the shared displayState, which carries both the input size and the results.
 */
#include "gfx/display_state.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include "gl_helpers.h"

namespace {

TEST(UpdateViewport, AppliesTheSizeAndScaleAndFlagsTheLayout) {
    ASSERT_TRUE(openTestWindow()) << "needs DISPLAY (run under scripts/with-xvfb)";
    // The scale follows the width alone: 800 x 4000 stays at 1, and 2560 / 800 gives 3.
    const struct {
        int32_t width;
        int32_t height;
        int32_t uiScale;
    } cases[] = {{1920, 1080, 2}, {640, 480, 1}, {800, 4000, 1}, {2560, 1440, 3}};
    for (const auto& c : cases) {
        displayState.width = c.width;
        displayState.height = c.height;
        // Cleared on each pass, since a flag left from the previous size would hide a missing
        // update.
        displayState.layoutChanged = false;
        updateViewport();
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
        EXPECT_EQ(displayState.uiScale, c.uiScale) << c.width;
        EXPECT_TRUE(displayState.layoutChanged);
    }
    openTestWindow();  // back to the test window's own size
}

}  // namespace
