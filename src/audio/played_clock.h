// Which stream frame the sink plays now, from the sound server's timing reports and the local
// monotonic clock.
//
// A timing report says, for one moment, how far the server has read the stream (its read
// index) and how long the sink takes to play what it has read (its latency): the frame played
// at that moment is the read index less the latency. Between reports the sink plays at the
// stream's nominal rate, so each report defines a line of slope 44100 frames a second. The
// servers err on opposite sides of the sink's line, and the clock is told which one it hears:
// - PulseAudio measures the sink's latency when it answers: its reports are exact to within
//   transport, and one that is off can only be late (the state it describes older than its
//   stamp). Each report's line lies on or below the true one, and the estimate is the highest
//   of the lines of the reports of the last few seconds (the upper envelope): it reaches the
//   sink's position as soon as one report comes fresh, and never runs ahead of it.
// - PipeWire's PulseAudio server reads the stream a whole graph quantum (1024 frames at 44100
//   Hz) at each cycle and hands it to the sink at once. Its read index counts that quantum, but
//   the delay it gives is PipeWire's: from the cycle to the quantum's first frame, so a report
//   right after a cycle states the quantum's last frame where its first one plays. And it
//   answers with that cycle's state, stamped with the time of the answer: a report given later
//   in the cycle lies lower, and the one given just before the next cycle is on the sink's line.
//   Each report's line lies on or above the true one, by up to a quantum, and the estimate is
//   the lowest of the recent lines (the lower envelope). Its owner asks for reports at moments
//   that drift against the server's cycle, so that the window holds some from late in a cycle:
//   among 40 reports in a 4 s window the lowest is on average within 1/40 of a quantum (0.6 ms)
//   of the sink.
// libpulse's interpolated time is no help on either: on pipewire-pulse it fits a line through its
// own reports (one every 1.5 s once the stream runs), runs slow, falls tens of milliseconds
// behind and snaps forward at the next report (a sawtooth).
//
// The window is long (4 s) so that the envelope keeps a fresh report even when fresh ones are
// rare, and short enough that a sink clock a few hundred parts per million off the local one
// moves the estimate by well under a millisecond.
//
// Across the stream's turns:
// - First reports after start: nothing is estimated before the first report of a playing
//   stream. A sink with a long latency may report a negative frame at first (it has read the
//   stream's first frames but not yet played them): the line is kept as it is, and the estimate
//   reads the stream's first frame until the line passes it.
// - A new stream (the server came back): the clock starts afresh with it, its frames counted
//   on from the last stream's frames written.
// - Corked (or not yet uncorked): reports of a stream that is not playing are not noted, and
//   the first report once it plays again starts the clock afresh (the owner restarts it on
//   each report of a stream that does not play), so the corked time is not counted as played.
// - Underrun: the sink stops reading a stream that has nothing left; depending on the server
//   the read index then stands still, or jumps when playing resumes. While the stream stands
//   still the estimate is held at the frames written so far, which the sink cannot play past.
//   When the server announces the underrun (restartPlayedClock), or a report falls further
//   behind the envelope than any late report can (restartLagMicroseconds), the next report
//   starts the clock afresh. Of reports that are late, each after that which is still below
//   the envelope restarts it again, until the stream moves again: the estimate follows the
//   stream back and stays at most one report's interval ahead of a stream that stands still;
//   unannounced, it may run ahead by up to that lag (and a report's interval) before the
//   reports show it. A jump forward raises the upper envelope at the next report like any
//   fresher report. The lower envelope follows a stream that stands still, and one that moves
//   on from where it stopped, by itself; since reports that lead are at most a quantum ahead,
//   one further above the envelope than the lag starts the clock afresh (a jump forward).
//
// Threads: the audio thread notes reports and writes (one writer); any thread estimates,
// without a lock: the estimate needs two published values, each a single atomic, and any mix
// of their old and new values is itself a valid bound.
#pragma once

#include <atomic>
#include <cstdint>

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
enum class ReportError {
    late,   // at or behind the sink: the clock follows the highest recent report (PulseAudio)
    leads,  // at or ahead of it: the clock follows the lowest (PipeWire's PulseAudio server)
};

struct PlayedClock {
    int32_t rate = 44100;  // the stream's nominal frames per second
    ReportError reportError = ReportError::late;
    // Audio thread only: the recent reports, oldest first from `first`, in a ring.
    struct Line {
        int64_t time;  // the report's time
        int64_t line;  // its line, in the units of `line` below
    };
    Line reports[playedClockCapacity];
    int first = 0;
    int count = 0;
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
void resetPlayedClock(PlayedClock& clock, int32_t rate, ReportError reportError,
                      int64_t firstFrame);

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
