// The envelope of the recent reports' lines, kept by the audio thread and published as one
// value; the estimate reads it and the frames written, each in a single atomic load.
#include "audio/played_clock.h"

#include <algorithm>

#include "base/monotonic_clock.h"

namespace {

constexpr int64_t microsecondsPerSecond = 1000000;

// Floor division by a positive divisor: a line may give a negative frame before the sink
// reaches the stream's first one.
int64_t divideDown(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

}  // namespace

void resetPlayedClock(PlayedClock& clock, int32_t rate, ReportSide reportSide, int64_t firstFrame) {
    clock.rate = rate;
    clock.reportSide = reportSide;
    clearRing(clock.reports);
    clock.restartPending = false;
    clock.following = false;
    // The line first: an estimate that sees the new first frame sees no line until the first
    // report, which is stored after both.
    clock.line.store(noLine, std::memory_order_release);
    clock.firstFrame.store(firstFrame, std::memory_order_relaxed);
    clock.writtenFrames.store(firstFrame, std::memory_order_relaxed);
}

void noteTimingReport(PlayedClock& clock, int64_t time, int64_t frame) {
    const int64_t line = frame * microsecondsPerSecond - int64_t{clock.rate} * time;
    const bool leading = clock.reportSide == ReportSide::leads;
    // Only this thread stores the line: its own last store is what it reads.
    const int64_t envelope = clock.line.load(std::memory_order_relaxed);
    const bool known = envelope != noLine;
    const int64_t lag = int64_t{clock.rate} * restartLagMicroseconds;
    const bool fellBack = known && line < envelope - lag;
    const bool movedOn = leading && known && line > envelope + lag;
    // Of late reports, once restarted, each that is still below the envelope restarts it again:
    // a stream that stands still gives ever lower lines, and the upper envelope has to come down
    // with them. The first report on or above the envelope shows the stream moving again.
    const bool stillBehind = !leading && clock.following && known && line < envelope;
    if (clock.restartPending || fellBack || movedOn || stillBehind) {
        clearRing(clock.reports);
        clock.following = true;
        clock.restartPending = false;
    } else {
        clock.following = false;
    }
    while (clock.reports.count > 0 &&
           ringAt(clock.reports, 0).time < time - playedClockWindowMicroseconds) {
        dropOldest(clock.reports);
    }
    pushToRing(clock.reports, PlayedClock::Line{time, line});
    int64_t edge = line;
    for (int i = 0; i < clock.reports.count; ++i) {
        const int64_t kept = ringAt(clock.reports, i).line;
        edge = leading ? std::min(edge, kept) : std::max(edge, kept);
    }
    clock.line.store(edge, std::memory_order_release);
}

void noteWrittenFrames(PlayedClock& clock, int64_t frames) {
    clock.writtenFrames.store(frames, std::memory_order_relaxed);
}

void restartPlayedClock(PlayedClock& clock) { clock.restartPending = true; }

void forgetPlayedClock(PlayedClock& clock) {
    clearRing(clock.reports);
    clock.restartPending = false;
    clock.following = false;
    clock.line.store(noLine, std::memory_order_release);
}

bool estimatePlayedFrame(const PlayedClock& clock, int64_t now, int64_t& frame) {
    const int64_t line = clock.line.load(std::memory_order_acquire);
    if (line == noLine) return false;
    const int64_t onLine = divideDown(line + int64_t{clock.rate} * now, microsecondsPerSecond);
    const int64_t written = clock.writtenFrames.load(std::memory_order_relaxed);
    frame = std::clamp<int64_t>(
        onLine, std::min(clock.firstFrame.load(std::memory_order_relaxed), written), written);
    return true;
}

int64_t monotonicMicroseconds() { return monotonicNanoseconds() / 1000; }
