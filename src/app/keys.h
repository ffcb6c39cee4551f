// Keyboard handling and the display-mode switch. Main thread only.
#pragma once

#include <cstdint>

struct GLFWwindow;

// Where the 640 x 480 window goes on a monitor of the given size: centred, truncating towards
// zero, so a monitor smaller than the window gives a negative position.
struct WindowPosition {
    int32_t x;
    int32_t y;
};
WindowPosition centredWindowPosition(int32_t monitorWidth, int32_t monitorHeight);

// Switches between fullscreen on the display state's monitor and the centred window, then
// updates the viewport. Does nothing when there is no monitor or video mode to go fullscreen
// on: none at start-up, or the monitor was unplugged (see onMonitorChange).
void toggleDisplayMode();

// GLFW key callback: Escape asks the window to close, F11 toggles the display mode. Only presses
// count; releases and repeats are ignored.
void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
