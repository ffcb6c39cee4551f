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
//
// How a picture's moment on the screen is found depends on who shows the window
// (compositing.h): the desktop, asked once, and whether it redirects the window, asked again
// while the loop runs; where the X server composites on itself, the screen is read back
// (screen_read_back.h).
#pragma once

#include <cstdint>
#include <optional>

#include "app/compositing.h"
#include "app/presentation.h"
#include "app/read_back_schedule.h"
#include "app/screen_read_back.h"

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
    Desktop desktop;                     // who shows the window
    bool redirected = false;             // a compositor redirects the window, as last asked
    bool fullscreen = true;              // the window's state when last asked
    double nextCheck = 0.0;              // when redirection is asked again
    // Xwayland: since when the window manager has held the window's pictures, as last asked.
    std::optional<double> commitsHeldSince;
    // Where the X server composites on itself: the screen read back (screen_read_back.h).
    ScreenReadBack* readBack = nullptr;
    ReadBackSchedule readBackSchedule;  // which pictures are read (read_back_schedule.h)
    bool handOver = false;              // the picture being swapped goes to the read-back,
    bool handOverByColour = false;      // to be watched for by a point's colour,
    uint32_t handedColour = 0;          // this one,
    WindowPoint handedPoint;            // where, at the size it was drawn
    PresentationState presentation;     // its fallbackPeriod is the timer's period
};

// Finds the window's refresh ticks and the desktop that shows it. `refreshRate` is the video
// mode's (0 when unknown).
void startFramePacer(FramePacer& pacer, GLFWwindow* window, int refreshRate);

// Waits for the display's next refresh after the last picture was sampled (not at all when it
// has come), notes the last picture's latency, asks for the next refresh and notes the sampling
// moment of the picture about to be drawn: now, or half a refresh after the refresh where the
// compositor composites at the refresh itself (samplingMoment). Returns when that picture will
// be seen and the refresh period. `fullscreen`: the window's state now; whether a compositor
// redirects the window is asked again soon after it changes, and every second.
PictureOutlook awaitRefresh(FramePacer& pacer, bool fullscreen);

// The picture sampled at the last awaitRefresh has been drawn at `width` x `height` and is about
// to be swapped: while the screen is read back, a few of its pixels are read.
void notePictureDrawn(FramePacer& pacer, int32_t width, int32_t height);

// Notes that the picture sampled at the last awaitRefresh has been swapped.
void notePictureSwapped(FramePacer& pacer);

// Seconds from now until the next picture is sampled, if its refresh comes a period after the
// last one (0 when that moment has passed).
double untilNextSampling(const FramePacer& pacer);
