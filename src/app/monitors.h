// Following monitors that are plugged in or unplugged while intro runs. Main thread only.
#pragma once

struct DisplayState;
struct GLFWmonitor;

// A monitor event as GLFW reports it (from inside glfwPollEvents). When the monitor F11 goes
// fullscreen on is unplugged, GLFW takes a fullscreen window off it (keeping the window's size) and
// frees the monitor and its video mode after this callback: the display state forgets both and
// records the window as windowed, so F11 does nothing. When a monitor is plugged in while the
// display state has none, it takes the primary monitor and its current mode, as start-up does.
// While the monitor in use stays connected, nothing changes: F11 keeps the start-up mode.
void onMonitorChange(DisplayState& display, GLFWmonitor* monitor, int event);
