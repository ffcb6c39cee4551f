// Which pictures the frame loop reads back and hands over, over runs of pictures at 60 Hz: the
// opening's black pictures and first hit, and a main scene whose colours drift a step at a time.
#include "app/read_back_schedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr double period = 1 / 60.0;
constexpr uint32_t black = 0x000000;
constexpr uint32_t firstHit = 0x67c669;

// What the frame loop did with one picture.
struct Outcome {
    bool read = false;
    PictureVerdict verdict;
};

// A picture of one colour at every point.
PointColours plain(uint32_t colour) {
    PointColours colours;
    colours.fill(colour);
    return colours;
}

// The frame loop's side for one picture drawn at `now` whose centre is `colour`.
Outcome drawPicture(ReadBackSchedule& schedule, const ReadBackStanding& standing,
                    const PointColours& colours, double now) {
    Outcome outcome;
    outcome.read = readsPicture(schedule, standing, now);
    if (!outcome.read) {
        notePictureUnread(schedule);
        return outcome;
    }
    outcome.verdict = notePicture(schedule, standing, colours, now);
    return outcome;
}

Outcome drawPicture(ReadBackSchedule& schedule, const ReadBackStanding& standing, uint32_t colour,
                    double now) {
    return drawPicture(schedule, standing, plain(colour), now);
}

TEST(SameColour, ToleratesACompositorsRoundingInEachChannel) {
    struct Case {
        uint32_t a, b;
        bool same;
    };
    const std::vector<Case> cases = {
        {0x102030, 0x102030, true},  {0x102030, 0x122030, true},  {0x102030, 0x0e2030, true},
        {0x102030, 0x102232, true},  {0x102030, 0x132030, false}, {0x102030, 0x101d30, false},
        {0x102030, 0x102033, false}, {0x000000, 0xffffff, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sameColour(c.a, c.b), c.same) << std::hex << c.a << " " << c.b;
        EXPECT_EQ(sameColour(c.b, c.a), c.same) << std::hex << c.b << " " << c.a;
    }
}

// A picture that the screen, still showing the last one, would already match is not handed
// over: its delay would read 0.
TEST(ReadBackSchedule, HandsOverByColourOnlyAMoveBeyondTheTolerance) {
    struct Case {
        uint32_t next;
        bool handedOver;
    };
    const std::vector<Case> cases = {
        {0x404040, false}, {0x414040, false}, {0x404242, false},
        {0x434040, true},  {0x40403d, true},  {0x808080, true},
    };
    for (const Case& c : cases) {
        ReadBackSchedule schedule;
        const ReadBackStanding standing{false, false, true};
        drawPicture(schedule, standing, 0x404040, 0.0);
        const Outcome outcome = drawPicture(schedule, standing, c.next, period);
        ASSERT_TRUE(outcome.read);
        EXPECT_EQ(outcome.verdict.handOver, c.handedOver) << std::hex << c.next;
        EXPECT_EQ(outcome.verdict.byColour, c.handedOver) << std::hex << c.next;
    }
}

TEST(WatchedPoint, AreTheCentreAndTheMiddlesOfTheQuarters) {
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {960, 540}, {480, 270}, {1440, 270}, {480, 810}, {1440, 810}};
    for (int i = 0; i < watchedPointCount; ++i) {
        const WindowPoint point = watchedPoint(i, 1920, 1080);
        EXPECT_EQ(std::make_pair(point.x, point.y), expected[static_cast<size_t>(i)]) << i;
    }
    const WindowPoint corner = watchedPoint(4, 1366, 767);
    EXPECT_EQ(corner.x, 1024);
    EXPECT_EQ(corner.y, 575);
}

// The main scene's centre can stand still while its sky moves: the picture is watched for where
// it moved most.
TEST(ReadBackSchedule, WatchesThePointThatMovedMost) {
    ReadBackSchedule schedule;
    const ReadBackStanding standing{false, false, true};
    const PointColours before = {0x404040, 0x800000, 0x008000, 0x000080, 0x202020};
    drawPicture(schedule, standing, before, 0.0);
    PointColours after = before;
    after[2] = 0x008a00;
    after[3] = 0x000085;
    const Outcome outcome = drawPicture(schedule, standing, after, period);
    EXPECT_TRUE(outcome.verdict.handOver);
    EXPECT_TRUE(outcome.verdict.byColour);
    EXPECT_EQ(outcome.verdict.point, 2);

    PointColours within = after;
    within[1] = 0x820000;
    within[4] = 0x212121;
    const Outcome still = drawPicture(schedule, standing, within, 2 * period);
    EXPECT_FALSE(still.verdict.handOver);
}

TEST(ReadBackSchedule, NothingIsHandedOverWhileAPictureIsPending) {
    ReadBackSchedule schedule;
    drawPicture(schedule, {false, false, true}, 0x404040, 0.0);
    const Outcome outcome = drawPicture(schedule, {false, false, false}, 0x808080, period);
    EXPECT_TRUE(outcome.read);
    EXPECT_FALSE(outcome.verdict.handOver);
}

// Until the first delays are known every picture is read; then a pair once a second, whether or
// not its centre moves, the second handed over when it does.
TEST(ReadBackSchedule, ReadsAPairASecondOnceTheFirstDelaysAreKnown) {
    ReadBackSchedule schedule;
    int readsBefore = 0;
    for (int i = 0; i < 30; ++i) {
        readsBefore += drawPicture(schedule, {false, false, true}, 0x404040, i * period).read;
    }
    EXPECT_EQ(readsBefore, 30);

    // The main scene's centre drifts a step a picture, back and forth: no pair moves enough.
    const ReadBackStanding known{true, false, true};
    std::vector<int> readsPerSecond(3, 0);
    int handedOver = 0;
    for (int i = 0; i < 180; ++i) {
        const uint32_t colour = 0x404040 + static_cast<uint32_t>(i % 2) * 0x010101;
        const Outcome outcome = drawPicture(schedule, known, colour, 0.5 + i * period);
        readsPerSecond[static_cast<size_t>(i / 60)] += outcome.read;
        handedOver += outcome.verdict.handOver;
    }
    // The first picture ends the pair the opening's last read began.
    EXPECT_EQ(readsPerSecond, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(handedOver, 0);

    // A pair whose second picture moved hands it over, and the next pair comes a second on.
    int moved = 0;
    int reads = 0;
    for (int i = 0; i < 60; ++i) {
        const Outcome outcome =
            drawPicture(schedule, known, static_cast<uint32_t>(i) * 0x030303, 3.5 + i * period);
        reads += outcome.read;
        moved += outcome.verdict.handOver && outcome.verdict.byColour;
    }
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(moved, 1);
}

// The black opening goes by damage, every picture of it, delays known or not; the first hit
// stops damage, drops its delays, and is itself watched for by its colour.
TEST(ReadBackSchedule, TimesTheBlackOpeningByDamageUntilTheFirstHit) {
    ReadBackSchedule schedule;
    const ReadBackStanding damage{true, true, true};
    for (int i = 0; i < 120; ++i) {
        const Outcome outcome = drawPicture(schedule, damage, black, i * period);
        ASSERT_TRUE(outcome.read) << i;
        EXPECT_TRUE(outcome.verdict.handOver) << i;
        EXPECT_FALSE(outcome.verdict.byColour) << i;
        EXPECT_FALSE(outcome.verdict.stopDamage) << i;
    }
    const Outcome hit = drawPicture(schedule, damage, firstHit, 120 * period);
    EXPECT_TRUE(hit.verdict.stopDamage);
    EXPECT_TRUE(hit.verdict.handOver);
    EXPECT_TRUE(hit.verdict.byColour);

    // Its delays dropped, every picture is read again until five are known, and a black one
    // after the hit is watched for by its colour, not its damage.
    const ReadBackStanding afterHit{false, false, true};
    const Outcome dark = drawPicture(schedule, afterHit, black, 121 * period);
    EXPECT_TRUE(dark.read);
    EXPECT_TRUE(dark.verdict.handOver);
    EXPECT_TRUE(dark.verdict.byColour);
    const Outcome same = drawPicture(schedule, afterHit, black, 122 * period);
    EXPECT_TRUE(same.read);
    EXPECT_FALSE(same.verdict.handOver);
}

}  // namespace
