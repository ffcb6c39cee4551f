#include "gfx/display_state.h"

#include <GLES3/gl3.h>

DisplayState displayState;

int32_t uiScaleForWidth(int32_t width) {
    constexpr int32_t widthPerScaleStep = 800;
    if (width < widthPerScaleStep) return 1;
    return static_cast<int32_t>(static_cast<uint32_t>(width) / widthPerScaleStep);
}

void updateViewport() {
    glViewport(0, 0, displayState.width, displayState.height);
    displayState.uiScale = uiScaleForWidth(displayState.width);
    displayState.layoutChanged = true;
}
