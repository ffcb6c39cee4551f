// The frame the show seeks: the played frame plus one frame's time, never moving back.
#include "app/heard_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Sample {
    float time;
    int64_t played;
    int64_t sought;
};

void expectSought(const std::vector<Sample>& samples) {
    HeardClock clock;
    for (const Sample& sample : samples) {
        EXPECT_EQ(seekHeardFrame(clock, sample.time, sample.played), sample.sought)
            << "at time " << sample.time;
    }
}

// Times are whole 1/1024 s steps, which a float holds exactly.
TEST(HeardClock, LooksAheadByTheLastFrameLengthCappedAfterAStall) {
    expectSought({
        {1.0f, 44100, 44100},                  // the first sample: nothing to go by
        {1.0f + 8 / 1024.0f, 44444, 44444 + 344},   // a 7.8 ms frame: 344 frames ahead
        {1.0f + 24 / 1024.0f, 45133, 45133 + 689},  // a 15.6 ms frame
        {2.0f + 24 / 1024.0f, 89233, 89233 + 2205}, // after a 1 s stall: capped at 50 ms
    });
}

// Frame lengths as the show ran under Xvfb: an 8.8 ms frame followed by a 2 ms one. The second
// frame's own estimate (211611) falls 214 frames before the first one's; with a flash row
// starting in between, that row would be shown, taken back and shown again: a second flash.
TEST(HeardClock, NeverSeeksAFrameBeforeTheLastOne) {
    expectSought({
        {4.5f, 211030, 211030},
        {4.5f + 9 / 1024.0f, 211438, 211438 + 387},
        {4.5f + 11 / 1024.0f, 211525, 211438 + 387},
        {4.5f + 14 / 1024.0f, 211668, 211438 + 387},
        {4.5f + 18 / 1024.0f, 211840, 211840 + 172},
    });
}

}  // namespace
