// When a picture reaches the viewer, and how long after its song position was sampled that is
// (its presentation latency), from what the frame loop can observe: when it sampled, when its
// swap returned, the display's refresh ticks, and what the desktop tells of its pictures. Plain
// values in, plain values out; the frame loop (frame_pacer.cpp) feeds it.
//
// How a picture is timed depends on the desktop (ScreenTiming): where nobody composites the
// window, a swap puts the picture on the screen. Where a compositor shows it, it waits for the
// compositor's repaint, and that repaint reaches the screen later: measured where the desktop
// says when (screen delays noted from outside, noteScreenDelay), else taken from a model of the
// compositor, in whole refreshes after the refresh the picture was sampled at where the ticks
// are in step with its output, or half a refresh on average after the swap where they are not.
// A compositor that composites right at each refresh would race a picture swapped at the tick:
// there the picture is sampled half a refresh after it (samplingMoment).
//
// Times are seconds on CLOCK_MONOTONIC.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/ring.h"

// One refresh of the display: its counter and when it happened.
struct RefreshTick {
    int64_t count = 0;
    double time = 0.0;
};

// The refresh period is measured over the last ticks: the span of the newest and oldest of them,
// divided by the refreshes between them, so that a tick that was not waited for (a slow picture)
// changes nothing, and a change of refresh rate is followed within a ring's length.
constexpr int periodTickCount = 8;

// Latencies and delays are the median of the last few, so that one picture held up by the
// machine (a stall) does not move the next pictures' look-ahead.
constexpr int latencyCount = 5;
using LatencyHistory = Ring<double, latencyCount>;

// How the moment a picture reaches the screen is found.
enum class ScreenTiming {
    atSwap,         // nobody composites the window: seen when its swap returns
    afterTick,      // a compositor in step with the ticks: refreshesAfterTick after the sampled one
    halfAfterSwap,  // a compositor out of phase with the ticks: on average 1.5 refreshes after
                    // the swap (half a refresh to its repaint, one to the screen)
    measuredDelays,  // the desktop says when: the median of the screen delays noted
};

// Refreshes from a swap to the screen under halfAfterSwap.
constexpr double halfAfterSwapRefreshes = 1.5;

// Past this the measured latency is no longer believed: the show would run far ahead of the
// sound (a machine that stalls for seconds).
constexpr double maxLookAheadSeconds = 0.1;

// The longest period believed: a server that refreshes a window more slowly (Xwayland's, when
// the compositor does not show it) is not pacing a picture anybody sees.
constexpr double maxRefreshPeriod = 0.05;

// What the frame loop knows of its display's presentation.
struct PresentationState {
    ScreenTiming timing = ScreenTiming::atSwap;
    int32_t refreshesAfterTick = 1;    // under afterTick
    bool composesAtRefresh = false;    // under afterTick: the compositor composites at each tick
    double fallbackPeriod = 1 / 60.0;  // the period until the ticks tell it
    Ring<RefreshTick, periodTickCount> ticks;
    LatencyHistory latencies;
    LatencyHistory screenDelays;  // from the swap's return to the screen, as the desktop tells
    RefreshTick sampledAt;        // the picture in flight: the refresh it was sampled at,
    double sampled = 0.0;         // its song position sampled,
    double swapped = 0.0;         // and its swap returned,
    bool swapPending = false;     // not yet noted by endPicture
};

// What the frame loop foresees of a picture it is about to draw.
struct PictureOutlook {
    double seenIn = 0.0;         // seconds from its sampling until it is seen
    double refreshPeriod = 0.0;  // seconds until the next picture replaces it
};

// A picture begins: `tick` is the refresh waited for, `sampled` the moment its song position is
// sampled. Notes the last picture's latency (if it was swapped) and returns when this picture
// will be seen, `seenIn`: the median of the last latencies, within [0, maxLookAheadSeconds];
// before any is noted, the display's delay for a picture swapped at once.
PictureOutlook beginPicture(PresentationState& state, RefreshTick tick, double sampled);

// The picture's swap returned at `swapped`.
void endPicture(PresentationState& state, double swapped);

// The desktop told that a picture swapped `delay` seconds earlier reached the screen.
void noteScreenDelay(PresentationState& state, double delay);

// The refresh period measured from the ticks (at most maxRefreshPeriod), or the fallback until
// two have been noted.
double refreshPeriod(const PresentationState& state);

// When a picture sampled at refresh `tick` and swapped at `swapped` reaches the screen.
double seenTime(const PresentationState& state, RefreshTick tick, double swapped);

// When the picture that follows refresh `tick` is sampled: at the tick, or half a refresh after
// it where the compositor composites at each tick, so that the picture's swap never meets that
// composite (which it would make or miss as the two processes happen to wake) and is always
// composited at the next refresh.
double samplingMoment(const PresentationState& state, RefreshTick tick);
