/*
 * Applies the size already stored in displayState to the viewport and UI scale, so width and
 * height are set first.
 */
#include "gfx/display_state.h"

#include <GLES3/gl3.h>

DisplayState displayState;

void updateViewport() {
    glViewport(0, 0, displayState.width, displayState.height);
    displayState.uiScale = uiScaleForWidth(displayState.width);
    displayState.layoutChanged = true;
}

ScreenLayout screenLayoutOf(const DisplayState& display) {
    return {display.width, display.height, display.uiScale};
}
