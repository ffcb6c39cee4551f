/*
 * Drops or adopts the F11 monitor; other events match neither branch. The one adopted is the
 * primary, not necessarily the one just plugged in, and fullscreen is left as it was.
 */
#include "app/monitors.h"

#include <GLFW/glfw3.h>

#include "app/display_state.h"

void onMonitorChange(DisplayState& display, GLFWmonitor* monitor, int event) {
    if (event == GLFW_DISCONNECTED && monitor == display.monitor) {
        display.monitor = nullptr;
        display.videoMode = nullptr;
        display.fullscreen = false;
    } else if (event == GLFW_CONNECTED && !display.monitor) {
        display.monitor = glfwGetPrimaryMonitor();
        display.videoMode = display.monitor ? glfwGetVideoMode(display.monitor) : nullptr;
    }
}
