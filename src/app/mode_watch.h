// Notice of the screen's configuration changing: a monitor's mode set by a desktop's display
// settings, xrandr, or the compositor an Xwayland runs under. GLFW reads RandR's notifications
// itself but reports only monitors plugged in and out, so the watch asks for them on a
// connection of its own, which only it reads. Main thread only.
#pragma once

struct xcb_connection_t;

struct ModeWatch {
    xcb_connection_t* connection = nullptr;  // null: no X display, or no RandR on it
    int notifyEvent = 0;                     // RandR's first event code on this connection
};

// Opens the watch's connection to the display GLFW uses and asks for RandR's screen, CRTC and
// output changes on its root window. Without a display or RandR the watch sees nothing.
void startModeWatch(ModeWatch& watch);

// Whether any change was notified since the last call. Reads what has arrived, never waits.
bool screenConfigurationChanged(ModeWatch& watch);
