/*
 * Carries a size change to the next frame: updateViewport raises layoutChanged and
 * takeDisplayInputs copies it before clearing it, so several changes between two frames arrive as
 * one.
 */
#include "app/display_state.h"

#include <GLES3/gl3.h>

void updateViewport(DisplayState& display) {
    glViewport(0, 0, display.width, display.height);
    display.uiScale = uiScaleForWidth(display.width);
    display.layoutChanged = true;
}

FrameInputs takeDisplayInputs(DisplayState& display, double time) {
    FrameInputs inputs;
    inputs.time = time;
    inputs.screen = screenLayoutFor(display.width, display.height);
    inputs.layoutChanged = display.layoutChanged;
    display.layoutChanged = false;
    return inputs;
}
