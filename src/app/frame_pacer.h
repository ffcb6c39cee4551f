// The frame loop's knowledge of its display: it waits for the display's next refresh before each
// picture, so that no more pictures are drawn than the display can show where the swap does not
// wait (software rendering, Xvfb, Xwayland: the swap copies at once), and measures each picture's
// presentation latency (presentation.h) for the show's look-ahead. Where the swap itself waits
// for the display, the refresh waited for has already come when the loop asks: nothing changes.
// Main thread only.
//
// The refresh ticks come from the X Present extension (a notification at the window's next
// refresh, with its time on CLOCK_MONOTONIC), on a queue of their own so that GLFW's event loop
// never sees them. A server without Present, or one whose ticks stop coming, gets a timer at
// the video mode's refresh rate (60 Hz when the mode says 0) instead.
#pragma once

#include <cstdint>

#include "app/presentation.h"

struct GLFWwindow;
struct xcb_connection_t;
struct xcb_special_event;

struct FramePacer {
    xcb_connection_t* connection = nullptr;
    uint32_t window = 0;
    xcb_special_event* ticks = nullptr;  // Present's notifications; null: the timer stands in
    uint32_t serialAsked = 0;            // the serial of the latest notification asked for
    int32_t missedTicks = 0;             // notifications in a row that did not come in time
    RefreshTick lastTick;                // the latest refresh waited for
    PresentationState presentation;      // its fallbackPeriod is the timer's period
};

// Finds the window's refresh ticks and whether a compositor draws the screen. `refreshRate` is
// the video mode's (0 when unknown).
void startFramePacer(FramePacer& pacer, GLFWwindow* window, int refreshRate);

// Waits for the display's next refresh after the last picture was sampled (not at all when it
// has come), notes the last picture's latency, asks for the next refresh and notes now as the
// sampling moment of the picture about to be drawn. Returns when that picture will be seen and
// the refresh period.
PictureOutlook awaitRefresh(FramePacer& pacer);

// Notes that the picture sampled at the last awaitRefresh has been swapped.
void notePictureSwapped(FramePacer& pacer);
