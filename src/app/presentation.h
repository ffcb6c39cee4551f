// When a picture reaches the viewer, and how long after its song position was sampled that is
// (its presentation latency), from what the frame loop can observe: when it sampled, when its
// swap returned, and the display's refresh ticks. Plain values in, plain values out; the frame
// loop (frame_pacer.cpp) feeds it.
//
// Where nobody composites, a swap puts the picture on the screen: it is visible when the swap
// returns. Where a compositor draws the desktop, the window's new content waits for the
// compositor's next repaint, and that repaint reaches the screen a refresh later. An X client
// is not told when either happens (the compositor's frame timings reach X clients only through
// a window manager protocol that GLFW's windows do not take part in, and Xwayland's refresh
// ticks are not in phase with the compositor's repaints): the swap's phase against the repaints
// is unknown, so the picture is taken to be seen half a period after the swap on average, plus
// the period to the screen.
//
// Times are seconds on CLOCK_MONOTONIC.
#pragma once

#include <array>
#include <cstdint>

// One refresh of the display: its counter and when it happened.
struct RefreshTick {
    int64_t count = 0;
    double time = 0.0;
};

// The refresh period measured over the last ticks: the span of the newest and oldest of them,
// divided by the refreshes between them, so that a tick that was not waited for (a slow picture)
// changes nothing, and a change of refresh rate is followed within a ring's length.
constexpr int periodTickCount = 8;
struct RefreshPeriod {
    std::array<RefreshTick, periodTickCount> ticks{};
    int32_t held = 0;  // ticks noted so far, up to periodTickCount
    int32_t next = 0;  // the slot the next tick goes to
};

// The presentation latencies of the last pictures. The look-ahead is their median, so that one
// picture held up by the machine (a stall) does not move the next pictures' look-ahead.
constexpr int latencyCount = 5;
struct LatencyHistory {
    std::array<double, latencyCount> latencies{};
    int32_t held = 0;
    int32_t next = 0;
};

// Refresh periods from a swap to the screen on a composited display.
constexpr double compositorDelayPeriods = 1.5;

// Past this the measured latency is no longer believed: the show would run far ahead of the
// sound (a machine that stalls for seconds).
constexpr double maxLookAheadSeconds = 0.1;

// The longest period believed: a server that refreshes a window more slowly (Xwayland's, when
// the compositor does not show it) is not pacing a picture anybody sees.
constexpr double maxRefreshPeriod = 0.05;

// What the frame loop knows of its display's presentation.
struct PresentationState {
    bool composited = false;           // a compositor shows the window at its repaints
    double fallbackPeriod = 1 / 60.0;  // the period until the ticks tell it
    RefreshPeriod period;
    LatencyHistory latencies;
    LatencyHistory drawings;   // from sampling to the swap's return, picture by picture
    double sampled = 0.0;      // the picture in flight: its song position sampled,
    double swapped = 0.0;      // and its swap returned,
    bool swapPending = false;  // not yet noted by endPicture
};

// What the frame loop foresees of a picture it is about to draw.
struct PictureOutlook {
    double seenIn = 0.0;         // seconds from its sampling until it is seen
    double drawnIn = 0.0;        // of those, seconds until its swap returns
    double refreshPeriod = 0.0;  // seconds until the next picture replaces it
};

// A picture begins: `tick` is the refresh waited for, `sampled` the moment its song position is
// sampled. Notes the last picture's latency (if it was swapped) and returns when this picture
// will be seen, `seenIn`: the median of the last latencies, within [0, maxLookAheadSeconds];
// before any is noted, a composited display's delay, else 0; and `drawnIn`, the median of the
// last pictures' times from sampling to the swap's return (0 before any).
PictureOutlook beginPicture(PresentationState& state, RefreshTick tick, double sampled);

// The picture's swap returned at `swapped`.
void endPicture(PresentationState& state, double swapped);

// The refresh period measured from the ticks (at most maxRefreshPeriod), or the fallback until
// two have been noted.
double refreshPeriod(const PresentationState& state);
