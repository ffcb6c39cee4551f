// Which stream frame the sink plays now, from the sound server's timing reports and the local
// monotonic clock.
//
// A timing report says, for one moment, how far the server has read the stream (its read
// index) and how long the sink takes to play what it has read (its latency): the frame played
// at that moment is the read index less the latency. Between reports the sink plays at the
// stream's nominal rate, so each report defines a line of slope 44100 frames a second. A
// report can only be late, never early: the server may describe its state as of its last
// processing cycle while stamping the answer with the time it sends it, and the answer spends
// time in transport and in the client's queue. So the line of each report lies on or below the
// true one, and the estimate is the highest of the lines of the reports of the last few
// seconds (an upper envelope): it reaches the sink's position as soon as one report comes
// fresh, and it never runs ahead of the line the freshest report draws.
//
// Why this holds on both servers:
// - PulseAudio measures the sink's latency when it answers: its reports are exact to within
//   transport, and the envelope is the sink's clock itself.
// - PipeWire's PulseAudio server reads the stream a whole graph quantum (1024 frames at
//   44100 Hz) at a time and answers with the read index and delay of its last cycle, stamped
//   with the time of the answer: a report is up to one quantum late, by a varying amount.
//   libpulse's interpolated time fits a line through such reports (its own, one every 1.5 s
//   once the stream runs); the fit runs slow, falls tens of milliseconds behind and snaps
//   forward at the next report (a sawtooth). The envelope keeps the report answered soonest
//   after a cycle, which gives the position the server states for that cycle, and carries it
//   forward at the nominal rate. Its owner asks for a report after every write, a few dozen a
//   second, so the window always holds fresh ones. A sink that reports no latency of its own
//   (a pipe sink) takes each quantum whole at the cycle: the estimate then leads the frames it
//   has handed on by up to one quantum (23 ms) just before the next cycle, and by half of one
//   on average; a sink whose latency counts the quantum it was just handed is followed exactly.
//
// The window is long (4 s) so that the envelope keeps a fresh report even when fresh ones are
// rare, and short enough that a sink clock a few hundred parts per million off the local one
// moves the estimate by well under a millisecond.
//
// Across the stream's turns:
// - First reports after start: nothing is estimated before the first report of a playing
//   stream. A sink with a long latency may report a negative frame at first (it has read the
//   stream's first frames but not yet played them): the line is kept as it is, and the estimate
//   reads frame 0 until the line passes it.
// - Corked (or not yet uncorked): reports of a stream that is not playing are not noted, and
//   the first report once it plays again starts the clock afresh (the owner restarts it on
//   each report of a stream that does not play), so the corked time is not counted as played.
// - Underrun: the sink stops reading a stream that has nothing left; depending on the server
//   the read index then stands still, or jumps when playing resumes. A jump forward raises the
//   envelope at the next report like any fresher report. While the stream stands still the
//   estimate is held at the frames written so far, which the sink cannot play past. When the
//   server announces the underrun (restartPlayedClock), or a report falls further behind the
//   envelope than any late report can (restartLagMicroseconds), the next report starts the clock
//   afresh, and so does each report after it that is still below the envelope, until the
//   stream moves again: the estimate follows the stream back and stays at most one report's
//   interval ahead of a stream that stands still. Unannounced, the estimate may run ahead by up
//   to that lag (and a report's interval) before the reports show it.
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
// back, not for a late report: more than two 1024-frame quanta (46 ms) plus room for a slow
// answer.
constexpr int64_t restartLagMicroseconds = 60000;
// The published line before the first report.
constexpr int64_t noLine = INT64_MIN;
// Reports kept for the envelope; at one report every 20 ms the window's worth.
constexpr int playedClockCapacity = 256;

struct PlayedClock {
    int32_t rate = 44100;  // the stream's nominal frames per second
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
};

// Clears the clock for a stream about to start: no estimate until its first report.
void resetPlayedClock(PlayedClock& clock, int32_t rate);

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

// The frame the sink plays at monotonic `now` (microseconds), never below 0 and never past the
// frames written. False before the first report.
bool estimatePlayedFrame(const PlayedClock& clock, int64_t now, int64_t& frame);

// CLOCK_MONOTONIC in microseconds, the time base of reports and estimates.
int64_t monotonicMicroseconds();
