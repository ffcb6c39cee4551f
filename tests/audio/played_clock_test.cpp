// The played-frame estimate on traces of timing reports, each against the true position of a
// sink that plays 44100 frames a second of the monotonic clock. A trace names the largest error
// it allows (estimate - truth, in frames) on either side; the estimate is read every millisecond
// from the first report to the end of the trace.
#include "audio/played_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int64_t rate = 44100;
constexpr int64_t start = 1000000000;  // the trace's time 0 on the monotonic clock (µs)

// The sink's true position at a trace time: frames from the stream's start.
using Truth = std::function<double(int64_t)>;

struct Event {
    int64_t time;  // µs from the trace's start
    double frame;  // a report's frame; unused by the other kinds
    enum { report, underrun } kind = report;
};

struct Trace {
    std::string name;
    std::vector<Event> events;
    Truth truth;
    int64_t writtenAhead;  // frames written beyond the truth at every moment
    int64_t end;           // µs
    // Allowed estimate - truth, in frames, from `settle` µs on; before it, never further
    // ahead than transientAhead (or allowedAhead when larger).
    int64_t allowedBehind;
    int64_t allowedAhead;
    int64_t settle = 0;
    int64_t transientAhead = 0;
    ReportSide reportSide = ReportSide::late;
};

double steady(int64_t time) { return static_cast<double>(time) * rate / 1e6; }

// Reports every `period` µs of a position `truth` seen `lag(time)` frames late.
std::vector<Event> reportsOf(const Truth& truth, int64_t from, int64_t to, int64_t period,
                             const std::function<double(int64_t)>& lag) {
    std::vector<Event> events;
    for (int64_t time = from; time < to; time += period)
        events.push_back({time, truth(time) - lag(time)});
    return events;
}

// A deterministic spread in [0, 1): the reports' lateness varies from one to the next.
double spread(int64_t time) {
    return std::fmod(static_cast<double>(time) * 0.61803398875 / 1000.0, 1.0);
}

struct Worst {
    double behind = 0;  // most negative estimate - truth after settling
    double ahead = 0;   // most positive after settling
    double aheadEver = 0;
    int64_t at = 0;
};

Worst run(const Trace& trace) {
    PlayedClock clock;
    resetPlayedClock(clock, rate, trace.reportSide, 0);
    std::vector<Event> events = trace.events;
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    Worst worst;
    std::size_t next = 0;
    for (int64_t time = 0; time <= trace.end; time += 1000) {
        for (; next < events.size() && events[next].time <= time; ++next) {
            const Event& event = events[next];
            if (event.kind == Event::underrun) {
                restartPlayedClock(clock);
            } else {
                noteTimingReport(clock, start + event.time,
                                 static_cast<int64_t>(std::floor(event.frame)));
            }
        }
        noteWrittenFrames(clock, static_cast<int64_t>(trace.truth(time)) + trace.writtenAhead);
        int64_t frame = 0;
        if (!estimatePlayedFrame(clock, start + time, frame)) continue;
        const double error = static_cast<double>(frame) - std::max(0.0, trace.truth(time));
        worst.aheadEver = std::max(worst.aheadEver, error);
        if (time < trace.settle) continue;
        if (error < worst.behind || error > worst.ahead) worst.at = time;
        worst.behind = std::min(worst.behind, error);
        worst.ahead = std::max(worst.ahead, error);
    }
    return worst;
}

std::vector<Trace> traces() {
    std::vector<Trace> all;
    const int64_t quantum = 1024;  // PipeWire's graph quantum at this rate, in frames

    // PulseAudio: every report exact. The estimate is the sink's position to the frame.
    all.push_back({"flat and exact",
                   reportsOf(steady, 0, 10000000, 23000, [](int64_t) { return 0.0; }), steady, 4410,
                   10000000, 1, 1});

    // The interpolated time libpulse gives on pipewire-pulse: 1 % slow, up to 35 ms behind,
    // forward again every 2.5 s. Its peaks are on the sink's position: the estimate holds them.
    all.push_back({"sawtooth",
                   reportsOf(steady, 0, 10000000, 10000,
                             [](int64_t time) { return 0.01 * steady(time % 2500000); }),
                   steady, 4410, 10000000, 2, 1});

    // Reports anything up to a quantum late, plus a few slow answers 10 ms later still. Within a
    // second some report comes within 2 % of a quantum of the sink.
    all.push_back({"jitter",
                   reportsOf(steady, 0, 10000000, 23000,
                             [&](int64_t time) {
                                 const double late = quantum * spread(time);
                                 return time % 460000 == 0 ? late + 441 : late;
                             }),
                   steady, 4410, 10000000, quantum / 50, 1, 1000000});

    // pipewire-pulse: at each cycle (every quantum) the server reads a quantum and hands it to
    // the sink, whose first frame plays at the cycle; a report states the read index of the
    // last cycle, stamped with the time of the answer, so it leads the sink by a quantum just
    // after a cycle and by nothing just before the next. Asked at moments that drift against
    // the cycle (60-110 ms apart, as the output asks), the lowest of them is within 1/10 of a
    // quantum (2.3 ms) of the sink from 2 s on, and never behind it. Taking the highest
    // instead would run a whole quantum ahead.
    {
        const auto cycleReports = [quantum](const Truth& truth, int64_t from, int64_t to) {
            std::vector<Event> events;
            const double cycle = 1e6 * quantum / rate;
            int64_t drift = 0;
            for (int64_t time = from; time < to; time += 60000 + drift) {
                const double lastCycle = std::floor(static_cast<double>(time) / cycle) * cycle;
                events.push_back({time, truth(static_cast<int64_t>(lastCycle)) + quantum});
                drift = (drift + 30902) % 50000;
            }
            return events;
        };
        all.push_back({"pipewire-pulse, reports of the last cycle",
                       cycleReports(steady, 0, 10000000), steady, 4410, 10000000, 1, quantum / 10,
                       2000000, quantum + 1, ReportSide::leads});
        // The stream stands still for 200 ms without a word from the server, then moves on from
        // where it stopped: the lowest report follows it down and back by itself (in between
        // the estimate is held at the frames written).
        const Truth stalled = [](int64_t time) {
            return time < 2000000   ? steady(time)
                   : time < 2200000 ? steady(2000000)
                                    : steady(time - 200000);
        };
        all.push_back({"pipewire-pulse, a stand-still unannounced",
                       cycleReports(stalled, 0, 6000000), stalled, 4410, 6000000, 1, 4410, 0, 0,
                       ReportSide::leads});
        // The read index jumps 300 ms forward unannounced: the first report more than 60 ms above
        // the lowest starts the clock afresh, and 2 s later it is as close as before.
        const Truth jumped = [](int64_t time) {
            return time < 2000000 ? steady(time) : steady(time + 300000);
        };
        all.push_back({"pipewire-pulse, a jump unannounced", cycleReports(jumped, 0, 6000000),
                       jumped, 4410, 6000000, quantum / 10, quantum / 10, 4200000, 4410,
                       ReportSide::leads});
    }

    // One report comes 30 ms late after a run of exact ones, then they are exact again: the
    // envelope is not pulled back by it.
    {
        std::vector<Event> events =
            reportsOf(steady, 0, 6000000, 20000, [](int64_t) { return 0.0; });
        for (Event& event : events) {
            if (event.time >= 3000000 && event.time < 3200000) event.frame -= 0.030 * rate;
        }
        all.push_back({"snap-back", events, steady, 4410, 6000000, 1, 1});
    }

    // No report for 3 s while the sink plays on: the local clock carries the estimate.
    {
        std::vector<Event> events =
            reportsOf(steady, 0, 2000000, 20000, [](int64_t) { return 0.0; });
        const std::vector<Event> after =
            reportsOf(steady, 5000000, 7000000, 20000, [](int64_t) { return 0.0; });
        events.insert(events.end(), after.begin(), after.end());
        all.push_back({"stall of the reports", events, steady, 4410, 7000000, 1, 1});
    }

    // A stream that ran dry at 2 s stands still for 200 ms, the server says so, and the read
    // index goes on from where it stopped. Meanwhile the estimate is held at the frames written
    // (which is where the stream stands), then follows the reports back.
    {
        const Truth stalled = [](int64_t time) {
            return time < 2000000   ? steady(time)
                   : time < 2200000 ? steady(2000000)
                                    : steady(time - 200000);
        };
        std::vector<Event> events =
            reportsOf(stalled, 0, 5000000, 20000, [](int64_t) { return 0.0; });
        events.push_back({2050000, 0, Event::underrun});
        all.push_back({"underrun, the stream stands still", events, stalled, 0, 5000000, 1, 1});
    }

    // A shorter stand-still (40 ms) with frames written ahead, too short for the reports alone to
    // tell: the server's word restarts the envelope at the next report (2.02 s), which then
    // follows the reports down. Until that report it runs ahead, one 20 ms interval at most.
    {
        const Truth stalled = [](int64_t time) {
            return time < 2000000   ? steady(time)
                   : time < 2040000 ? steady(2000000)
                                    : steady(time - 40000);
        };
        std::vector<Event> events =
            reportsOf(stalled, 0, 5000000, 20000, [](int64_t) { return 0.0; });
        events.push_back({2005000, 0, Event::underrun});
        all.push_back({"underrun announced, a short stand-still", events, stalled, 4410, 5000000, 1,
                       1, 2040000, 883});
    }

    // The same without the server's word, and with frames written ahead of the stream: the
    // first report more than 60 ms behind (80 ms, 3528 frames) restarts the envelope, and from
    // then on it follows each report down, one 20 ms interval (882 frames) ahead at most, until
    // the stream moves again.
    {
        const Truth stalled = [](int64_t time) {
            return time < 2000000   ? steady(time)
                   : time < 2200000 ? steady(2000000)
                                    : steady(time - 200000);
        };
        all.push_back({"underrun unannounced",
                       reportsOf(stalled, 0, 5000000, 20000, [](int64_t) { return 0.0; }), stalled,
                       4410, 5000000, 1, 882, 2081000, 3528});
        all.push_back({"underrun unannounced, once restarted",
                       reportsOf(stalled, 0, 5000000, 20000, [](int64_t) { return 0.0; }), stalled,
                       4410, 5000000, 1, 1, 2200000, 3528});
    }

    // The read index jumps 300 ms forward when the stream resumes after running dry (the sink
    // skipped what came too late): the next report carries the estimate forward.
    {
        const Truth jumped = [](int64_t time) {
            return time < 2000000 ? steady(time) : steady(time + 300000);
        };
        std::vector<Event> events =
            reportsOf(jumped, 0, 5000000, 20000, [](int64_t) { return 0.0; });
        events.push_back({2000000, 0, Event::underrun});
        all.push_back({"jump after an underrun", events, jumped, 4410, 5000000, 1, 1, 2000000});
    }

    // The first reports after the uncork: a sink with 80 ms of latency reports frames below 0
    // at first; the estimate reads frame 0 until the sink reaches the stream.
    {
        const Truth late = [](int64_t time) { return steady(time) - 0.080 * rate; };
        all.push_back({"first reports below frame 0",
                       reportsOf(late, 0, 2000000, 20000, [](int64_t) { return 0.0; }), late, 8000,
                       2000000, 1, 1});
    }
    return all;
}

TEST(PlayedClock, FollowsTheSinkOnReportTraces) {
    for (const Trace& trace : traces()) {
        const Worst worst = run(trace);
        EXPECT_GE(worst.behind, -static_cast<double>(trace.allowedBehind))
            << trace.name << ": behind the sink at " << worst.at << " µs";
        EXPECT_LE(worst.ahead, static_cast<double>(trace.allowedAhead))
            << trace.name << ": ahead of the sink at " << worst.at << " µs";
        EXPECT_LE(worst.aheadEver,
                  static_cast<double>(std::max(trace.allowedAhead, trace.transientAhead)))
            << trace.name << ": ahead of the sink before settling";
    }
}

TEST(PlayedClock, KnowsNothingBeforeTheFirstReportAndAfterForgetting) {
    PlayedClock clock;
    resetPlayedClock(clock, rate, ReportSide::late, 0);
    noteWrittenFrames(clock, 100000);
    int64_t frame = -1;
    EXPECT_FALSE(estimatePlayedFrame(clock, start, frame));
    noteTimingReport(clock, start, 441);
    ASSERT_TRUE(estimatePlayedFrame(clock, start + 10000, frame));
    EXPECT_EQ(frame, 882);
    forgetPlayedClock(clock);
    EXPECT_FALSE(estimatePlayedFrame(clock, start + 20000, frame));
}

}  // namespace

// A stream that follows another (the server came back) starts at the frames written before it:
// a line that gives frames of the old stream, as a sink with a long latency first does, reads
// the new stream's first frame; a report past it reads on from there.
TEST(PlayedClock, ANewStreamReadsNothingBeforeItsFirstFrame) {
    PlayedClock clock;
    resetPlayedClock(clock, rate, ReportSide::late, 0);
    noteWrittenFrames(clock, 300000);
    noteTimingReport(clock, start, 290000);
    forgetPlayedClock(clock);
    constexpr int64_t first = 300000;
    resetPlayedClock(clock, rate, ReportSide::late, first);
    int64_t frame = -1;
    EXPECT_FALSE(estimatePlayedFrame(clock, start + 20000, frame));
    noteWrittenFrames(clock, first + 4410);
    noteTimingReport(clock, start + 20000, first - 2000);
    ASSERT_TRUE(estimatePlayedFrame(clock, start + 20000, frame));
    EXPECT_EQ(frame, first);
    ASSERT_TRUE(estimatePlayedFrame(clock, start + 70000, frame));
    EXPECT_EQ(frame, first - 2000 + 2205);
}
