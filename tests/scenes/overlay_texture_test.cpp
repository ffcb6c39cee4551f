// An overlay picture that cannot be made ends the process like the font's, rather than letting
// the show draw with a missing texture. The decoder rejects these bytes before any GL call, so
// no context is needed.
#include <gtest/gtest.h>

#include "scenes/overlays.h"

namespace {

TEST(OverlayTexture, UnreadablePictureEndsTheProcessWithOneLine) {
    const unsigned char notABmp[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0};
    EXPECT_EXIT(createOverlayTexture(notABmp, sizeof notABmp, "logo"), ::testing::ExitedWithCode(1),
                "^intro: cannot load the logo texture\n$");
    EXPECT_EXIT(createOverlayTexture(notABmp, 0, "badge"), ::testing::ExitedWithCode(1),
                "^intro: cannot load the badge texture\n$");
}

}  // namespace
