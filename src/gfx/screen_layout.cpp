/*
 * Derives a layout's UI scale from its width.
 */
#include "gfx/screen_layout.h"

int32_t uiScaleForWidth(int32_t width) {
    constexpr int32_t widthPerScaleStep = 800;
    if (width < widthPerScaleStep) return 1;
    // Width is at least 800 here: 1599 gives 1, 1600 gives 2.
    return static_cast<int32_t>(static_cast<uint32_t>(width) / widthPerScaleStep);
}

ScreenLayout screenLayoutFor(int32_t width, int32_t height) {
    return {width, height, uiScaleForWidth(width)};
}
