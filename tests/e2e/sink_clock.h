// When the capture sink plays each frame, from what fifo_clock saw leave it (ARRIVALS) and what
// sink_latency_probe heard it say (LATENCIES). sync_offset and bench/audio's
// played_clock_compare both hold what they measure against it.
//
// The sink writes a block into the FIFO at once and counts it as played as its clock runs
// through it. Two readings of that clock:
// - Its latency answers: the time until the last frame it has written is played. For an answer
//   during which no block arrived, (the moment of the answer + the latency) is when the sink
//   plays the last frame that had arrived.
// - The hand-over: a frame is not played before the sink has handed it on, so each block's
//   first frame plays no earlier than the moment the block arrived.
// PulseAudio's pipe sink answers with the frames it has written and not yet played by its
// clock: both readings agree (within 0.1 ms, measured). PipeWire's pipe sink answers 0 at every
// moment between its blocks, which, taken over the answers, puts each block's middle at its
// hand-over: half a block (11.6 ms) before the block's first frame has left the sink, which no
// device behind it could play. The later of the two readings is the sink's clock: the answers'
// on PulseAudio, the hand-over on PipeWire, where its latency of 0 means just that, a block
// playing from the moment it is handed on (PipeWire's latency runs from its cycle to the
// first frame of the cycle's block).
// Each reading is the median over the answers or blocks in the window; its error half the
// median round trip (answers only) plus half the spread between the quartiles.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sink_clock {

constexpr double framesPerSecond = 44100;
// Answers slower than this say too little about the moment they describe.
constexpr int64_t usableRoundTripNs = 2000000;

struct Arrival {
    int64_t nanoseconds;
    int64_t endFrame;  // frames arrived so far, this block included
};

struct Latency {
    int64_t before;
    int64_t after;
    int64_t microseconds;
};

struct SinkClock {
    double frameZeroNs;  // when the sink plays capture frame 0
    double errorNs;
    bool fromHandOver;  // the hand-over reading was the later one
};

// Frames that had arrived during [from, to], or -1 when a block arrived within a millisecond
// of that interval (the reader notes a block a little after the sink wrote it).
inline int64_t framesArrivedDuring(const std::vector<Arrival>& arrivals, int64_t from, int64_t to) {
    int64_t frames = 0;
    for (const Arrival& arrival : arrivals) {
        if (arrival.nanoseconds >= from - 1000000 && arrival.nanoseconds <= to + 1000000) return -1;
        if (arrival.nanoseconds < from) frames = arrival.endFrame;
    }
    return frames;
}

struct Reading {
    double frameZeroNs;
    double spreadNs;  // half the spread between the quartiles
};

inline Reading medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return Reading{values[n / 2], (values[3 * n / 4] - values[n / 4]) / 2};
}

// The sink's clock from the answers and blocks within [fromNs, toNs]; false when fewer than 8
// answers or blocks could be used.
inline bool fitSinkClock(const std::vector<Arrival>& arrivals,
                         const std::vector<Latency>& latencies, int64_t fromNs, int64_t toNs,
                         SinkClock& clock) {
    std::vector<double> answered, roundTrips, handedOver;
    for (const Latency& answer : latencies) {
        if (answer.before < fromNs || answer.after > toNs ||
            answer.after - answer.before > usableRoundTripNs)
            continue;
        const int64_t frames = framesArrivedDuring(arrivals, answer.before, answer.after);
        if (frames < 0) continue;
        const double moment = (answer.before + answer.after) / 2.0;
        answered.push_back(moment + answer.microseconds * 1e3 - frames * 1e9 / framesPerSecond);
        roundTrips.push_back(static_cast<double>(answer.after - answer.before));
    }
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        if (arrivals[i].nanoseconds < fromNs || arrivals[i].nanoseconds > toNs) continue;
        handedOver.push_back(static_cast<double>(arrivals[i].nanoseconds) -
                             arrivals[i - 1].endFrame * 1e9 / framesPerSecond);
    }
    if (answered.size() < 8 || handedOver.size() < 8) return false;
    const Reading byAnswers = medianOf(answered);
    const Reading byHandOver = medianOf(handedOver);
    std::sort(roundTrips.begin(), roundTrips.end());
    if (byHandOver.frameZeroNs > byAnswers.frameZeroNs) {
        clock = SinkClock{byHandOver.frameZeroNs, byHandOver.spreadNs, true};
    } else {
        clock = SinkClock{byAnswers.frameZeroNs,
                          roundTrips[roundTrips.size() / 2] / 2 + byAnswers.spreadNs, false};
    }
    return true;
}

}  // namespace sink_clock
