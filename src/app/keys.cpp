#include "app/keys.h"

#include <GLFW/glfw3.h>

#include <cstdint>

#include "app/display_state.h"
#include "app/x_error_trap.h"

namespace {

void toggleDisplayMode(DisplayState& display) {
    if (!display.monitor) return;
    // The monitor's mode now, never one it had before: a mode asked for that the screen no
    // longer has is a RandR mode set, refused by an X error.
    const GLFWvidmode* current = glfwGetVideoMode(display.monitor);
    if (!current) return;
    const GLFWvidmode mode = *current;
    const XErrorTrap trap = trapXErrors();
    if (display.fullscreen) {
        glfwSetWindowMonitor(display.window, nullptr, 0, 0, windowedWidth, windowedHeight,
                             GLFW_DONT_CARE);
        const WindowPosition position = centredWindowPosition(mode.width, mode.height);
        glfwSetWindowPos(display.window, position.x, position.y);
    } else {
        // Its own refresh rate too: GLFW_DONT_CARE would pick the fastest mode of that size.
        glfwSetWindowMonitor(display.window, display.monitor, 0, 0, mode.width, mode.height,
                             mode.refreshRate);
    }
    releaseXErrors(trap);
    // What the window has become, not what was asked: the same unless a request failed.
    display.fullscreen = glfwGetWindowMonitor(display.window) != nullptr;
    followFramebuffer(display);
}

void endProgram(DisplayState& display) { glfwSetWindowShouldClose(display.window, GLFW_TRUE); }

// What each key does when pressed; every other key, and every repeat and release, does nothing.
struct KeyBinding {
    int key;
    void (*act)(DisplayState& display);
};
constexpr KeyBinding keyBindings[] = {
    {GLFW_KEY_ESCAPE, endProgram},
    {GLFW_KEY_F11, toggleDisplayMode},
};

}  // namespace

WindowPosition centredWindowPosition(int32_t monitorWidth, int32_t monitorHeight) {
    return {(monitorWidth - windowedWidth) / 2, (monitorHeight - windowedHeight) / 2};
}

void onKey(DisplayState& display, int key, int action) {
    if (action != GLFW_PRESS) return;
    for (const KeyBinding& binding : keyBindings) {
        if (binding.key == key) binding.act(display);
    }
}
