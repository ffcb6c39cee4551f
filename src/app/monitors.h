// Following monitors that are plugged in or unplugged, and mode changes of the monitor in use,
// while intro runs. Main thread only.
#pragma once

struct DisplayState;
struct GLFWmonitor;

// A monitor event as GLFW reports it (from inside glfwPollEvents). When the monitor F11 goes
// fullscreen on is unplugged, GLFW takes a fullscreen window off it (keeping the window's size) and
// frees the monitor after this callback: the display state forgets it and records the window as
// windowed, so F11 does nothing. When a monitor is plugged in while the display state has none, it
// takes the primary monitor, as start-up does.
void onMonitorChange(DisplayState& display, GLFWmonitor* monitor, int event);

// The screen's configuration changed (a RandR notification: GLFW reports none for a mode
// change). Fullscreen, a window that does not cover the monitor's current mode leaves the
// monitor and goes fullscreen on it again at that mode, so that it covers the mode whether or
// not a window manager resizes it; windowed, the window moves
// only when it no longer lies wholly on the monitor, and then to its centre. Then the drawing
// size follows the framebuffer.
void onVideoModeChange(DisplayState& display);
