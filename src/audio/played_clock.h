// Which stream frame the sink plays now, from the sound server's timing reports and the local
// monotonic clock.
//
// A report gives, for one moment, the read index less the sink's latency: the frame played then.
// The sink plays at the stream's rate, so each report is a line of slope 44100 frames a second.
// The servers err on opposite sides of the true line (ReportSide):
// - PulseAudio measures the latency when it answers, so a report can only be late: the clock
//   keeps the highest line of the last 4 s (the upper envelope), never ahead of the sink.
// - PipeWire's PulseAudio server counts a whole quantum (1024 frames) read at each cycle and
//   stamps that cycle's state with the time of its answer, so a report leads the sink by up to a
//   quantum: the clock keeps the lowest line. Its owner asks for reports on a timer that drifts
//   against the cycle, so the window holds some from late in a cycle (40 reports: within 0.6 ms
//   on average).
// libpulse's interpolated time fits its own sparse reports and runs in a sawtooth tens of
// milliseconds off on pipewire-pulse. The window is 4 s: long enough to hold a fresh report,
// short enough that a sink clock a few hundred ppm off moves the estimate well under 1 ms.
//
// Nothing is estimated before the first report of a playing stream, and the estimate never
// passes the frames written (which the sink cannot play past) nor goes below frame 0. Reports of
// a corked stream are not noted and the clock restarts when it plays again, so corked time is not
// counted. After an underrun (announced by restartPlayedClock, or shown by a report further off
// the envelope than restartLagMicroseconds) the next report starts the clock afresh; late reports
// still below the envelope restart it again until the stream moves, so it follows a stream that
// stands still.
//
// A new stream (the server came back) starts the clock afresh, its frames counted on from the
// last stream's frames written.
//
// Threads: the audio thread notes reports and writes; any thread estimates without a lock, from
// two published atomics, any mix of whose old and new values is a valid bound.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/ring.h"

// How far back the envelope looks.
constexpr int64_t playedClockWindowMicroseconds = 4000000;
// A report further behind the envelope than this is taken for a stream that stopped or moved
// back, not for a late report, and one of reports that lead further above it for a stream that
// moved on: more than two 1024-frame quanta (46 ms) plus room for a slow answer.
constexpr int64_t restartLagMicroseconds = 60000;
// The published line before the first report.
constexpr int64_t noLine = INT64_MIN;
// Reports kept for the envelope: the window's worth at one report every 16 ms.
constexpr int playedClockCapacity = 256;

// Which side of the sink's position a server's timing reports stray to.
enum class ReportSide {
    late,   // at or behind the sink: the clock follows the highest recent report (PulseAudio)
    leads,  // at or ahead of it: the clock follows the lowest (PipeWire's PulseAudio server)
};

struct PlayedClock {
    int32_t rate = 44100;  // the stream's nominal frames per second
    ReportSide reportSide = ReportSide::late;
    // Audio thread only: the recent reports, oldest first.
    struct Line {
        int64_t time;  // the report's time
        int64_t line;  // its line, in the units of `line` below
    };
    Ring<Line, playedClockCapacity> reports;
    bool restartPending = false;  // the next report starts the clock afresh
    bool following = false;       // restarted: reports below the envelope restart it again
    // Published: the envelope's line as the frame it gives at monotonic time 0, in units of
    // 1/1000000 frame (frame * 1000000 - rate * time), or noLine before the first report; and
    // the frames written so far.
    std::atomic<int64_t> line{noLine};
    std::atomic<int64_t> writtenFrames{0};
    // The first frame of the current stream: the estimate never reads an earlier one.
    std::atomic<int64_t> firstFrame{0};
};

// Clears the clock for a stream about to start at frame `firstFrame` (the frames of earlier
// streams come before it): no estimate until its first report.
void resetPlayedClock(PlayedClock& clock, int32_t rate, ReportSide reportSide, int64_t firstFrame);

// Notes a report of a playing stream: at `time` (CLOCK_MONOTONIC microseconds) the sink played
// `frame` (may be negative: not yet reached).
void noteTimingReport(PlayedClock& clock, int64_t time, int64_t frame);

// Notes the frames written to the stream so far (its write index in frames).
void noteWrittenFrames(PlayedClock& clock, int64_t frames);

// The stream stopped or underran: the next report starts the clock afresh. The estimate meanwhile
// goes on, held at the frames written.
void restartPlayedClock(PlayedClock& clock);

// The stream is gone: no estimate until its next report.
void forgetPlayedClock(PlayedClock& clock);

// The frame the sink plays at monotonic `now` (microseconds), never below the stream's first
// frame and never past the frames written. False before the first report.
bool estimatePlayedFrame(const PlayedClock& clock, int64_t now, int64_t& frame);

// CLOCK_MONOTONIC in microseconds, the time base of reports and estimates.
int64_t monotonicMicroseconds();
