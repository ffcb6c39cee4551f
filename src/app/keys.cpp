#include "app/keys.h"

#include <GLFW/glfw3.h>

#include <cstdint>

#include "app/display_state.h"

namespace {

// Where the 640 x 480 window goes on a monitor of the given size: centred, truncating towards
// zero, so a monitor smaller than the window gives a negative position.
struct WindowPosition {
    int32_t x;
    int32_t y;
};

WindowPosition centredWindowPosition(int32_t monitorWidth, int32_t monitorHeight) {
    return {(monitorWidth - windowedWidth) / 2, (monitorHeight - windowedHeight) / 2};
}

void toggleDisplayMode(DisplayState& display) {
    if (!display.monitor || !display.videoMode) return;
    display.fullscreen = !display.fullscreen;
    // The recorded mode is reused on purpose: the size returns to what it was when the
    // monitor was taken (at start-up), even if the monitor's mode has changed since.
    const GLFWvidmode& mode = *display.videoMode;
    if (display.fullscreen) {
        display.width = mode.width;
        display.height = mode.height;
        glfwSetWindowMonitor(display.window, display.monitor, 0, 0, display.width, display.height,
                             GLFW_DONT_CARE);
    } else {
        display.width = windowedWidth;
        display.height = windowedHeight;
        glfwSetWindowMonitor(display.window, nullptr, 0, 0, windowedWidth, windowedHeight,
                             GLFW_DONT_CARE);
        WindowPosition position = centredWindowPosition(mode.width, mode.height);
        glfwSetWindowPos(display.window, position.x, position.y);
    }
    updateViewport(display);
}

}  // namespace

void onKey(DisplayState& display, int key, int action) {
    if (action != GLFW_PRESS) return;
    if (key == GLFW_KEY_ESCAPE) {
        glfwSetWindowShouldClose(display.window, GLFW_TRUE);
    } else if (key == GLFW_KEY_F11) {
        toggleDisplayMode(display);
    }
}
