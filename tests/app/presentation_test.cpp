// The look-ahead each picture is handed against the time the picture was really seen after its
// sampling, over timelines recorded from the program's frame loop: the refresh it waited for,
// when it sampled, when its swap returned, and when the picture reached the screen. On a bare
// X server a picture is on the screen when its swap returns; on the compositor the moment was
// read from the compositor's output (weston's window on the outer X server), and pictures the
// compositor never showed are not judged. Each case allows the error its display leaves: on the
// compositor, the swap's unknown phase against the repaints.
#include "app/presentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Milliseconds from the first refresh of the recording.
struct RecordedPicture {
    RefreshTick waitedFor;  // the refresh the loop waited for before sampling it
    double sampled;
    double swapped;
    double seen;  // negative: never shown
};

struct Timeline {
    std::string name;
    ScreenTiming timing;
    std::vector<RecordedPicture> pictures;
    std::vector<int32_t> unjudged;  // pictures no look-ahead could foresee (a stall)
    double allowedMedianError;      // ms
    double allowedPictureError;     // ms
};

// intro's opening at 1920 x 1080 on Xvfb (refreshes from Present), on a busy machine: its draws
// vary from 2 to 12 ms.
const std::vector<RecordedPicture> bareServer = {
    {{0, 0.0}, 0.1, 2.7, 2.7},          {{1, 17.9}, 18.1, 24.0, 24.0},
    {{2, 33.6}, 33.8, 35.9, 35.9},      {{3, 50.0}, 50.2, 62.0, 62.0},
    {{4, 69.1}, 69.3, 72.0, 72.0},      {{5, 83.2}, 83.3, 85.4, 85.4},
    {{6, 100.5}, 100.6, 104.1, 104.1},  {{7, 116.5}, 116.6, 126.2, 126.2},
    {{8, 133.3}, 133.5, 146.0, 146.0},  {{9, 150.0}, 150.7, 158.0, 158.0},
    {{10, 167.7}, 167.8, 170.1, 170.1}, {{11, 183.4}, 183.5, 190.5, 190.5},
    {{12, 199.6}, 199.8, 206.5, 206.5}, {{13, 217.9}, 218.1, 220.6, 220.6},
};

// A test picture a refresh, drawn by the program's frame loop on weston's Xwayland (x11 back
// end, pixman, 1280 x 720, 60 Hz); seen on weston's output.
const std::vector<RecordedPicture> compositor = {
    {{0, 0.0}, 0.1, 1.7, 33.6},         {{1, 16.1}, 16.3, 17.3, -1},
    {{2, 32.7}, 32.7, 34.5, 53.2},      {{3, 49.8}, 49.9, 51.3, 73.7},
    {{4, 66.4}, 66.5, 67.9, 94.0},      {{5, 81.8}, 81.9, 83.6, 113.6},
    {{6, 100.0}, 100.1, 101.6, 134.7},  {{7, 116.0}, 116.0, 117.4, -1},
    {{8, 132.6}, 132.8, 134.9, 155.4},  {{9, 149.7}, 149.8, 151.5, 174.9},
    {{10, 165.9}, 165.9, 167.3, 195.2}, {{11, 182.7}, 182.8, 187.4, 217.0},
    {{12, 200.7}, 200.8, 201.9, 236.7}, {{13, 216.5}, 216.7, 218.4, -1},
    {{14, 232.9}, 233.0, 236.0, 258.9}, {{15, 251.2}, 252.1, 254.3, 280.3},
    {{16, 266.0}, 266.1, 267.8, 299.8}, {{17, 282.8}, 282.9, 284.5, 320.0},
    {{18, 300.6}, 300.7, 302.8, -1},    {{19, 315.9}, 315.9, 317.2, 340.2},
    {{20, 333.1}, 333.2, 334.6, 360.0}, {{21, 349.5}, 349.5, 350.8, 380.2},
    {{22, 367.3}, 367.4, 368.6, 400.0}, {{23, 383.3}, 383.3, 384.6, -1},
    {{24, 398.7}, 398.7, 400.5, 420.0}, {{25, 417.3}, 417.4, 418.7, 440.6},
    {{26, 432.1}, 432.2, 433.9, 460.4}, {{27, 449.4}, 449.7, 451.1, 480.1},
    {{28, 466.1}, 466.2, 467.4, 501.2}, {{29, 483.3}, 483.5, 485.4, -1},
    {{30, 499.5}, 499.6, 501.1, 521.5}, {{31, 516.8}, 516.9, 518.2, 541.2},
    {{32, 532.9}, 533.0, 534.4, 561.4}, {{33, 550.1}, 550.1, 552.4, 581.4},
    {{34, 566.1}, 566.2, 567.7, 600.8}, {{35, 583.0}, 583.1, 584.5, -1},
    {{36, 599.2}, 599.3, 600.8, 620.7}, {{37, 616.2}, 616.3, 617.8, 640.7},
    {{38, 633.1}, 633.3, 634.6, 662.5}, {{39, 649.1}, 649.2, 650.7, 685.7},
};

// intro's main scene at 1920 x 1080 on Xvfb, the process stopped for 0.25 s while drawing its
// sixth picture.
const std::vector<RecordedPicture> stall = {
    {{0, 0.0}, 0.2, 7.4, 7.4},          {{1, 16.6}, 16.8, 24.8, 24.8},
    {{2, 33.6}, 34.0, 45.5, 45.5},      {{3, 50.5}, 50.8, 56.4, 56.4},
    {{4, 68.0}, 69.0, 86.6, 86.6},      {{5, 83.8}, 86.8, 375.1, 375.1},
    {{6, 99.8}, 375.3, 388.8, 388.8},   {{24, 399.0}, 399.2, 407.3, 407.3},
    {{25, 416.4}, 416.6, 426.0, 426.0}, {{26, 434.6}, 435.6, 446.2, 446.2},
    {{27, 450.4}, 451.0, 458.8, 458.8}, {{28, 466.8}, 467.0, 473.9, 473.9},
    {{29, 483.0}, 483.1, 489.4, 489.4}, {{30, 500.5}, 500.7, 509.6, 509.6},
};

// The compositor's recording, its refreshes twice as long from picture `from` on (a 30 Hz
// mode): ticks and moments stretched about that picture's sampling, the drawing as long as it
// was.
std::vector<RecordedPicture> slowedFrom(const std::vector<RecordedPicture>& pictures,
                                        std::size_t from) {
    std::vector<RecordedPicture> slowed = pictures;
    const double origin = pictures[from].sampled;
    double shift = 0.0;
    for (std::size_t i = from; i < pictures.size(); ++i) {
        const RecordedPicture& p = pictures[i];
        RecordedPicture& s = slowed[i];
        shift = p.sampled - origin;  // each picture's start moves by as much again
        s.waitedFor.time = p.waitedFor.time + shift;
        s.sampled = p.sampled + shift;
        s.swapped = p.swapped + shift;
        s.seen = p.seen < 0.0 ? p.seen : s.swapped + 2.0 * (p.seen - p.swapped);
    }
    return slowed;
}

// The look-ahead beginPicture hands each picture, minus the time it was seen after its
// sampling, in ms, for every judged picture.
std::vector<double> lookAheadErrors(const Timeline& timeline) {
    PresentationState state;
    state.timing = timeline.timing;
    std::vector<double> errors;
    for (std::size_t i = 0; i < timeline.pictures.size(); ++i) {
        const RecordedPicture& picture = timeline.pictures[i];
        const RefreshTick tick{picture.waitedFor.count, picture.waitedFor.time / 1000.0};
        const double lookAhead = beginPicture(state, tick, picture.sampled / 1000.0).seenIn;
        endPicture(state, picture.swapped / 1000.0);
        const bool judged =
            picture.seen >= 0.0 && std::find(timeline.unjudged.begin(), timeline.unjudged.end(),
                                             static_cast<int32_t>(i)) == timeline.unjudged.end();
        if (judged) errors.push_back(1000.0 * lookAhead - (picture.seen - picture.sampled));
    }
    return errors;
}

TEST(Presentation, LookAheadIsWhenThePictureIsSeen) {
    std::vector<int32_t> afterTheChange;
    for (int32_t i = 16; i < 24; ++i) afterTheChange.push_back(i);
    const std::vector<Timeline> timelines = {
        {"a bare server", ScreenTiming::atSwap, bareServer, {}, 2.0, 10.0},
        {"a 60 Hz compositor", ScreenTiming::halfAfterSwap, compositor, {}, 5.0, 12.0},
        {"a stall", ScreenTiming::atSwap, stall, {5}, 3.0, 10.0},
        // The period is measured over 8 refreshes: the pictures of the change are not judged.
        {"a refresh rate change to 30 Hz", ScreenTiming::halfAfterSwap, slowedFrom(compositor, 16),
         afterTheChange, 10.0, 24.0},
    };
    for (const Timeline& timeline : timelines) {
        SCOPED_TRACE(timeline.name);
        std::vector<double> errors = lookAheadErrors(timeline);
        ASSERT_GE(errors.size(), 8u);
        for (std::size_t i = 0; i < errors.size(); ++i) {
            EXPECT_LE(std::abs(errors[i]), timeline.allowedPictureError) << "judged picture " << i;
        }
        std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
        EXPECT_LE(std::abs(errors[errors.size() / 2]), timeline.allowedMedianError) << "the median";
    }
}

// A display refreshing every 16 ms: four pictures begun at its ticks from 52 ms on, so that the
// period is known.
void feedSixteenMillisecondTicks(PresentationState& state) {
    for (int64_t i = 0; i < 4; ++i) {
        beginPicture(state, {i, 0.052 + 0.016 * static_cast<double>(i)}, 0.0);
    }
}

// When a picture reaches the screen under each kind of desktop, on a display refreshing every
// 16 ms whose ticks are known: sampled at the tick of 100 ms, swapped at `swapped`.
TEST(Presentation, SeenTimeFollowsTheDesktop) {
    struct Case {
        const char* name;
        ScreenTiming timing;
        int32_t refreshesAfterTick;
        std::vector<double> screenDelays;  // ms, as the desktop told them
        double swapped;                    // ms
        double seen;                       // ms
    };
    const std::vector<Case> cases = {
        {"nobody composites", ScreenTiming::atSwap, 1, {}, 105.0, 105.0},
        {"in step, swapped before the next tick", ScreenTiming::afterTick, 2, {}, 105.0, 132.0},
        {"in step, swapped after the next tick", ScreenTiming::afterTick, 2, {}, 120.0, 148.0},
        {"in step, three refreshes", ScreenTiming::afterTick, 3, {}, 101.0, 148.0},
        {"out of phase", ScreenTiming::halfAfterSwap, 1, {}, 105.0, 129.0},
        {"told, before any delay", ScreenTiming::measuredDelays, 1, {}, 105.0, 121.0},
        {"told, the median of the delays",
         ScreenTiming::measuredDelays,
         1,
         {3, 40, 4, 5, 2},
         105.0,
         109.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresentationState state;
        state.timing = c.timing;
        state.refreshesAfterTick = c.refreshesAfterTick;
        feedSixteenMillisecondTicks(state);
        for (double delay : c.screenDelays) noteScreenDelay(state, delay / 1000.0);
        ASSERT_NEAR(refreshPeriod(state), 0.016, 1e-9);
        EXPECT_NEAR(1000.0 * seenTime(state, {4, 0.100}, c.swapped / 1000.0), c.seen, 1e-6);
    }
}

// Where a compositor composites right at each refresh, the picture after a tick is sampled half a
// refresh later, so that its swap never meets that composite; everywhere else at the tick.
TEST(Presentation, SamplingKeepsClearOfACompositeAtTheTick) {
    struct Case {
        const char* name;
        ScreenTiming timing;
        bool composesAtRefresh;
        double sampling;  // ms, for the tick of 100 ms
    };
    const std::vector<Case> cases = {
        {"composited at the tick", ScreenTiming::afterTick, true, 108.0},
        {"composited later in the refresh", ScreenTiming::afterTick, false, 100.0},
        {"nobody composites", ScreenTiming::atSwap, true, 100.0},
        {"out of phase", ScreenTiming::halfAfterSwap, true, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresentationState state;
        state.timing = c.timing;
        state.composesAtRefresh = c.composesAtRefresh;
        feedSixteenMillisecondTicks(state);
        EXPECT_NEAR(1000.0 * samplingMoment(state, {4, 0.100}), c.sampling, 1e-6);
    }
}

}  // namespace
