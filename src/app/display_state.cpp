/*
 * Sizes handed to onFramebufferSize and sizes followFramebuffer asks for pass the same filter, so
 * a repeated size neither sets the viewport nor raises layoutChanged again.
 */
#include "app/display_state.h"

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

#include "scenes/screen_shape.h"

void setDrawingSize(DisplayState& display, int32_t width, int32_t height) {
    glViewport(0, 0, width, height);
    display.screen = screenLayoutFor(width, height);
    display.layoutChanged = true;
}

void onFramebufferSize(DisplayState& display, int32_t width, int32_t height) {
    // The last layout stays in place, so 1920x1080, then 0x0, then 1920x1080 again counts as no
    // change.
    if (width <= 0 || height <= 0) return;
    if (width == display.screen.width && height == display.screen.height) return;
    setDrawingSize(display, width, height);
}

void followFramebuffer(DisplayState& display) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(display.window, &width, &height);
    onFramebufferSize(display, width, height);
}

bool takeLayoutChange(DisplayState& display) {
    const bool changed = display.layoutChanged;
    display.layoutChanged = false;
    return changed;
}
