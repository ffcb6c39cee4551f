// Notice of the screen's configuration changing: a monitor's mode set by a desktop's display
// settings, xrandr, or the compositor an Xwayland runs under. GLFW reads RandR's notifications
// itself but reports only monitors plugged in and out, so the watch asks for them on a
// connection of its own, which only it reads. Main thread only.
#pragma once

struct xcb_connection_t;

// A change is acted on once its notices have stopped for this long. Xwayland tells a new output
// mode in more than one notice, and between them the monitor can still report the old mode:
// entering fullscreen at that mode sets it again, and under sway the window then kept the old
// mode's size on the new output.
constexpr double modeSettleSeconds = 0.25;

struct ModeWatch {
    xcb_connection_t* connection = nullptr;  // null: no X display, or no RandR on it
    int notifyEvent = 0;                     // RandR's first event code on this connection
    double lastNotice = -1.0;  // when the newest notice not yet acted on came; negative: none
};

// Opens the watch's connection to the display GLFW uses and asks for RandR's screen, CRTC and
// output changes on its root window. Without a display or RandR the watch sees nothing.
void startModeWatch(ModeWatch& watch);

// Whether a change was notified and no notice has come for modeSettleSeconds since, as of `now`
// (monotonicSeconds); true once for each such change. Reads what has arrived, never waits.
bool screenConfigurationSettled(ModeWatch& watch, double now);

// The same, for notices already read: `noticed`, whether any came since the last call.
bool noticesSettled(ModeWatch& watch, bool noticed, double now);
