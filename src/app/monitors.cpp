#include "app/monitors.h"

#include <GLFW/glfw3.h>

#include "gfx/display_state.h"

void onMonitorChange(GLFWmonitor* monitor, int event) {
    DisplayState& display = displayState;
    if (event == GLFW_DISCONNECTED && monitor == display.monitor) {
        display.monitor = nullptr;
        display.videoMode = nullptr;
        display.fullscreen = false;
    } else if (event == GLFW_CONNECTED && !display.monitor) {
        display.monitor = glfwGetPrimaryMonitor();
        display.videoMode = display.monitor ? glfwGetVideoMode(display.monitor) : nullptr;
    }
}
