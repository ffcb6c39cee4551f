// Keyboard handling and the display-mode switch. Main thread only.
#pragma once

struct DisplayState;

// A key event of the display's window: Escape asks the window to close, F11 switches between
// fullscreen on the display state's monitor and the centred 640 x 480 window, then updates the
// viewport (nothing when there is no monitor or video mode to go fullscreen on: none at start-up,
// or the monitor was unplugged, see onMonitorChange). Only presses count; releases and repeats are
// ignored.
void onKey(DisplayState& display, int key, int action);
