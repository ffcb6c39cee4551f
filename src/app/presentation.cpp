/*
 * Foretells how long after sampling a picture will be seen, from the measured latencies of earlier
 * ones. beginPicture and endPicture alternate around each picture: the first settles the previous
 * picture's latency and returns the outlook, the second records the swap. Refresh ticks give the
 * period, and the screen's timing decides how a swap time becomes a seen time.
 */
#include "app/presentation.h"

#include <cmath>

namespace {

// Needs at least one entry, which both callers check. An even count gives the upper middle: 10,
// 12, 14 and 40 give 14, so one slow picture hardly matters.
double median(const LatencyHistory& history) {
    std::array<double, latencyCount> sorted{};
    for (int i = 0; i < history.count; ++i) sorted[i] = ringAt(history, i);
    const auto end = sorted.begin() + history.count;
    const auto middle = sorted.begin() + history.count / 2;
    std::nth_element(sorted.begin(), middle, end);
    return *middle;
}

double clampedMedian(const LatencyHistory& history) {
    if (history.count == 0) return 0.0;
    return std::clamp(median(history), 0.0, maxLookAheadSeconds);
}

}  // namespace

double refreshPeriod(const PresentationState& state) {
    const Ring<RefreshTick, periodTickCount>& ticks = state.ticks;
    if (ticks.count < 2) return state.fallbackPeriod;
    const RefreshTick& last = ringAt(ticks, ticks.count - 1);
    const RefreshTick& first = ringAt(ticks, 0);
    // Divides by refreshes passed, not ticks stored, so skipped refreshes do no harm: counts 100
    // and 106, 0.1 seconds apart, give about 0.0167.
    const double measured =
        (last.time - first.time) / static_cast<double>(last.count - first.count);
    return std::min(measured, maxRefreshPeriod);
}

double seenTime(const PresentationState& state, RefreshTick tick, double swapped) {
    const double period = refreshPeriod(state);
    switch (state.timing) {
        case ScreenTiming::atSwap:
            return swapped;
        case ScreenTiming::afterTick: {
            // The compositor takes what was swapped by its repaint at the next refresh: a swap
            // later than that refresh waits for the one after, and so on.
            const double late = std::max(0.0, std::floor((swapped - tick.time) / period));
            // With a period of 0.016, a tick at 1.000, a swap at 1.020 and refreshesAfterTick 1,
            // late is 1 and the picture is seen at 1.032.
            return std::max(swapped, tick.time + (late + state.refreshesAfterTick) * period);
        }
        case ScreenTiming::halfAfterSwap:
            return swapped + halfAfterSwapRefreshes * period;
        case ScreenTiming::measuredDelays:
            // Until the desktop has told, a picture is taken to wait one refresh.
            return swapped + (state.screenDelays.count > 0 ? median(state.screenDelays) : period);
    }
    return swapped;
}

double samplingMoment(const PresentationState& state, RefreshTick tick) {
    const bool holds = state.timing == ScreenTiming::afterTick && state.composesAtRefresh;
    return holds ? tick.time + 0.5 * refreshPeriod(state) : tick.time;
}

PictureOutlook beginPicture(PresentationState& state, RefreshTick tick, double sampled) {
    const Ring<RefreshTick, periodTickCount>& ticks = state.ticks;
    // Only a higher count is stored; a repeated one could make refreshPeriod divide by zero.
    if (ticks.count == 0 || tick.count > ringAt(ticks, ticks.count - 1).count)
        pushToRing(state.ticks, tick);
    if (state.swapPending) {
        // Must come before sampledAt and sampled are overwritten below, as they still describe the
        // previous picture. A picture without an endPicture adds no latency.
        pushToRing(state.latencies,
                   seenTime(state, state.sampledAt, state.swapped) - state.sampled);
    }
    state.swapPending = false;
    state.sampledAt = tick;
    state.sampled = sampled;
    // With no latency measured yet, the picture is treated as if swapped at the moment it was
    // sampled.
    const double seenIn =
        state.latencies.count > 0
            ? clampedMedian(state.latencies)
            : std::clamp(seenTime(state, tick, sampled) - sampled, 0.0, maxLookAheadSeconds);
    return {seenIn, refreshPeriod(state)};
}

void endPicture(PresentationState& state, double swapped) {
    state.swapped = swapped;
    state.swapPending = true;
}

void noteScreenDelay(PresentationState& state, double delay) {
    // Clamped on entry, because seenTime uses the median of these delays without clamping it.
    pushToRing(state.screenDelays, std::clamp(delay, 0.0, maxLookAheadSeconds));
}
