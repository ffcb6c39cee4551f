/*
 * Keeps the display state and the window in step with the monitors. Plugging events only update
 * the state, while a mode change may also move or resize the window under an X error trap. The
 * stored monitor is null while there is none, and window placement is then skipped.
 */
#include "app/monitors.h"

#include <GLFW/glfw3.h>

#include "app/display_state.h"
#include "app/keys.h"
#include "app/x_error_trap.h"

void onMonitorChange(DisplayState& display, GLFWmonitor* monitor, int event) {
    if (event == GLFW_DISCONNECTED && monitor == display.monitor) {
        display.monitor = nullptr;
        display.fullscreen = false;
    } else if (event == GLFW_CONNECTED && !display.monitor) {
        // The primary monitor is taken, which need not be the one just plugged in. A monitor
        // already held is kept.
        display.monitor = glfwGetPrimaryMonitor();
    }
}

void onVideoModeChange(DisplayState& display) {
    const GLFWvidmode* current = display.monitor ? glfwGetVideoMode(display.monitor) : nullptr;
    if (current) {
        // GLFW owns the mode pointed to; the copy stays the same through the window calls below.
        const GLFWvidmode mode = *current;
        const XErrorTrap trap = trapXErrors();
        if (display.fullscreen) {
            int width = 0, height = 0;
            glfwGetWindowSize(display.window, &width, &height);
            if (width != mode.width || height != mode.height) {
                // Off the monitor and on again: a window manager that keeps a fullscreen window
                // at the old mode's size (weston's) sizes it anew as it enters fullscreen.
                glfwSetWindowMonitor(display.window, nullptr, 0, 0, mode.width, mode.height,
                                     GLFW_DONT_CARE);
                glfwSetWindowMonitor(display.window, display.monitor, 0, 0, mode.width, mode.height,
                                     mode.refreshRate);
            }
        } else {
            int monitorX = 0, monitorY = 0, x = 0, y = 0, width = 0, height = 0;
            glfwGetMonitorPos(display.monitor, &monitorX, &monitorY);
            glfwGetWindowPos(display.window, &x, &y);
            glfwGetWindowSize(display.window, &width, &height);
            // Edges may touch: a 640-wide window at x 1280 still fits a 1920-wide monitor at 0.
            const bool onMonitor = x >= monitorX && y >= monitorY &&
                                   x + width <= monitorX + mode.width &&
                                   y + height <= monitorY + mode.height;
            if (!onMonitor) {
                const WindowPosition position = centredWindowPosition(mode.width, mode.height);
                // The centred position is relative to the monitor, so its origin is added: on a
                // 1920 x 1080 monitor at x 1920, x becomes 1920 + 640 = 2560.
                glfwSetWindowPos(display.window, monitorX + position.x, monitorY + position.y);
            }
        }
        releaseXErrors(trap);
    }
    // Runs without a monitor too, since the framebuffer's size does not depend on having one.
    followFramebuffer(display);
}
