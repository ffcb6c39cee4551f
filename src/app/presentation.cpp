#include "app/presentation.h"

#include <algorithm>

namespace {

// Ticks with a count not above the newest noted one are ignored.
void noteRefreshTick(RefreshPeriod& period, RefreshTick tick) {
    if (period.held > 0) {
        const int32_t newest = (period.next + periodTickCount - 1) % periodTickCount;
        if (tick.count <= period.ticks[newest].count) return;
    }
    period.ticks[period.next] = tick;
    period.next = (period.next + 1) % periodTickCount;
    period.held = std::min(period.held + 1, periodTickCount);
}

// When the picture is seen: at its swap, or on a composited display compositorDelayPeriods
// periods later.
double visibleTime(const PresentationState& state) {
    const double delay = state.composited ? compositorDelayPeriods * refreshPeriod(state) : 0.0;
    return state.swapped + delay;
}

void noteLatency(LatencyHistory& history, double latency) {
    history.latencies[history.next] = latency;
    history.next = (history.next + 1) % latencyCount;
    history.held = std::min(history.held + 1, latencyCount);
}

double median(const LatencyHistory& history) {
    std::array<double, latencyCount> sorted = history.latencies;
    const auto end = sorted.begin() + history.held;
    const auto middle = sorted.begin() + history.held / 2;
    std::nth_element(sorted.begin(), middle, end);
    return *middle;
}

double lookAhead(const PresentationState& state) {
    const LatencyHistory& history = state.latencies;
    if (history.held == 0) {
        const double delay = state.composited ? compositorDelayPeriods * refreshPeriod(state) : 0.0;
        return std::min(delay, maxLookAheadSeconds);
    }
    return std::clamp(median(history), 0.0, maxLookAheadSeconds);
}

double drawingTime(const PresentationState& state) {
    if (state.drawings.held == 0) return 0.0;
    return std::clamp(median(state.drawings), 0.0, maxLookAheadSeconds);
}

}  // namespace

double refreshPeriod(const PresentationState& state) {
    const RefreshPeriod& period = state.period;
    if (period.held < 2) return state.fallbackPeriod;
    const int32_t newest = (period.next + periodTickCount - 1) % periodTickCount;
    const int32_t oldest = (period.next + periodTickCount - period.held) % periodTickCount;
    const RefreshTick& last = period.ticks[newest];
    const RefreshTick& first = period.ticks[oldest];
    const double measured =
        (last.time - first.time) / static_cast<double>(last.count - first.count);
    return std::min(measured, maxRefreshPeriod);
}

PictureOutlook beginPicture(PresentationState& state, RefreshTick tick, double sampled) {
    noteRefreshTick(state.period, tick);
    if (state.swapPending) {
        noteLatency(state.latencies, visibleTime(state) - state.sampled);
        noteLatency(state.drawings, state.swapped - state.sampled);
    }
    state.swapPending = false;
    state.sampled = sampled;
    return {lookAhead(state), drawingTime(state), refreshPeriod(state)};
}

void endPicture(PresentationState& state, double swapped) {
    state.swapped = swapped;
    state.swapPending = true;
}
