// The sync tests' sink clock on synthetic captures of the two pipe sinks: blocks of 1024
// frames leaving the sink at the nominal rate, with the latency answers each server gives.
#include "sink_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using sink_clock::Arrival;
using sink_clock::Latency;
using sink_clock::SinkClock;

constexpr int64_t blockFrames = 1024;
constexpr double blockNs = blockFrames * 1e9 / sink_clock::framesPerSecond;
constexpr int64_t firstBlockNs = 1000000000;  // the first block, frames 0 to 1023, leaves here
constexpr int blocks = 200;

std::vector<Arrival> arrivals() {
    std::vector<Arrival> all;
    for (int i = 0; i < blocks; ++i)
        all.push_back({firstBlockNs + static_cast<int64_t>(i * blockNs), (i + 1) * blockFrames});
    return all;
}

// An answer every 3 ms with a 0.2 ms round trip; `latencyUs(t)` is what the sink says at t.
template <typename Latency_>
std::vector<Latency> answers(Latency_ latencyUs) {
    std::vector<Latency> all;
    for (int64_t t = firstBlockNs + 1500000; t < firstBlockNs + (blocks - 1) * blockNs;
         t += 3000000)
        all.push_back({t, t + 200000, latencyUs(t + 100000)});
    return all;
}

// Frames out of the sink by `t`.
int64_t outBy(int64_t t) {
    const int64_t done = static_cast<int64_t>((t - firstBlockNs) / blockNs) + 1;
    return done * blockFrames;
}

TEST(SinkClock, PlaysEachBlockFromTheMomentItLeavesTheSink) {
    struct Case {
        const char* server;
        // The latency the sink gives at time t, in µs.
        int64_t (*latencyUs)(int64_t t);
    };
    // PulseAudio's pipe sink: the frames written not yet played by its clock, which plays each
    // block from its hand-over. PipeWire's: 0 at every moment.
    const Case cases[] = {
        {"pulseaudio",
         [](int64_t t) {
             const double played = (t - firstBlockNs) * sink_clock::framesPerSecond / 1e9;
             return static_cast<int64_t>((outBy(t) - played) * 1e6 / sink_clock::framesPerSecond);
         }},
        {"pipewire", [](int64_t) { return int64_t{0}; }},
    };
    for (const Case& c : cases) {
        SinkClock clock{};
        ASSERT_TRUE(sink_clock::fitSinkClock(arrivals(), answers(c.latencyUs), 0, INT64_MAX, clock))
            << c.server;
        // Capture frame 0 plays when the first block leaves, within a tenth of a millisecond.
        EXPECT_NEAR(clock.frameZeroNs, static_cast<double>(firstBlockNs), 1e5) << c.server;
    }
}

TEST(SinkClock, TakesTheAnswersOfASinkThatPlaysLaterThanItHandsOn) {
    // A sink 40 ms behind its hand-over (a device's own latency): its answers are the later
    // reading.
    SinkClock clock{};
    ASSERT_TRUE(sink_clock::fitSinkClock(
        arrivals(), answers([](int64_t t) {
            const double played = (t - firstBlockNs) * sink_clock::framesPerSecond / 1e9;
            return static_cast<int64_t>((outBy(t) - played) * 1e6 / sink_clock::framesPerSecond) +
                   40000;
        }),
        0, INT64_MAX, clock));
    EXPECT_FALSE(clock.fromHandOver);
    EXPECT_NEAR(clock.frameZeroNs, firstBlockNs + 40e6, 1e5);
}

TEST(SinkClock, NeedsAnswersAndBlocks) {
    SinkClock clock{};
    EXPECT_FALSE(sink_clock::fitSinkClock(arrivals(), {}, 0, INT64_MAX, clock));
    EXPECT_FALSE(sink_clock::fitSinkClock({}, answers([](int64_t) { return int64_t{0}; }), 0,
                                          INT64_MAX, clock));
}

}  // namespace
