// Keyboard handling and the display-mode switch. Main thread only.
#pragma once

#include <cstdint>

struct DisplayState;

// A key event of the display's window: Escape asks the window to close, F11 switches between
// fullscreen on the display state's monitor at its current mode and the 640 x 480 window centred
// on that mode, then follows the window's framebuffer (nothing when there is no monitor to go
// fullscreen on: none at start-up, or the monitor was unplugged, see onMonitorChange). An X
// error of the switch's requests leaves the program running, the display state recording what
// the window then is. Only presses count; releases and repeats are ignored.
void onKey(DisplayState& display, int key, int action);

// Where the 640 x 480 window goes on a monitor of the given size: centred, truncating towards
// zero, so a monitor smaller than the window gives a negative position.
struct WindowPosition {
    int32_t x;
    int32_t y;
};

WindowPosition centredWindowPosition(int32_t monitorWidth, int32_t monitorHeight);
