// The position the show is handed and the frame it seeks: the heard row when the stream reports
// what it plays, looked up the picture's look-ahead ahead and never moving back; the player's own
// position otherwise, and never a row the show has already left once the heard one takes over.
// The row starts come from the shipped song rendered through the audio output's render path;
// the stream's played frame is whatever each case says the stream reports.
#include "app/heard_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "embedded_assets.h"
#include "player/module_player.h"
#include "player/row_starts.h"

namespace {

struct Sample {
    double lookAhead;
    int64_t played;
    int64_t sought;
};

void expectSought(const std::vector<Sample>& samples) {
    HeardClock clock;
    for (const Sample& sample : samples) {
        EXPECT_EQ(seekHeardFrame(clock, sample.lookAhead, sample.played), sample.sought)
            << "looking " << sample.lookAhead << " s ahead of " << sample.played;
    }
}

TEST(HeardClock, SeeksTheFramePlayedALookAheadFromNow) {
    expectSought({
        {0.0, 44100, 44100},              // nothing to go by yet: the frame played now
        {0.0078125, 44444, 44444 + 344},  // a picture seen 7.8 ms after its sampling
        {0.015625, 45133, 45133 + 689},   // 15.6 ms: the next repaint of a 64 Hz compositor
        {0.1, 89233, 89233 + 4410},
    });
}

// Look-aheads as they vary on a compositor: a picture seen 8.8 ms after its sampling followed by
// one seen 2 ms after it. The second one's own target (211611) falls 214 frames before the first
// one's; with a flash row starting in between, that row would be shown, taken back and shown
// again: a second flash.
TEST(HeardClock, NeverSeeksAFrameBeforeTheLastOne) {
    expectSought({
        {0.0, 211030, 211030},
        {0.0088, 211438, 211438 + 388},
        {0.002, 211525, 211438 + 388},
        {0.0, 211668, 211438 + 388},
        {0.0039, 211840, 211840 + 171},
    });
}

// The first orders' rows last 3528 output frames (80 ms): the song's row r from the start
// (order r / 64, row r % 64) starts at r * 3528.
constexpr int64_t rowFrames = 3528;

// One picture of the show: its look-ahead, what the stream reports (nothing before the first
// timing report), where the player stands, and the position the show must be handed.
struct Step {
    double lookAhead;
    std::optional<int64_t> played;
    SongPosition player;
    SongPosition shown;
};

struct Case {
    std::string name;
    int32_t rowsRendered;  // rows of the song the render path has noted
    std::vector<Step> steps;
};

// Rows of the shipped song noted as the audio output's render path notes them, in requests of
// a size unrelated to the rows.
void renderRows(int32_t rows, RowStartRing& ring) {
    ModulePlayer player{};
    ASSERT_TRUE(fillModulePlayer(player, moduleImage, moduleImageSize));
    std::vector<int16_t> out(2 * 1103);
    for (int64_t left = rows * rowFrames; left > 0; left -= 1103) {
        renderFramesNotingRows(player, out.data(),
                               static_cast<int32_t>(std::min<int64_t>(1103, left)), ring);
    }
}

TEST(ShowPosition, HeardWhenTheStreamReportsThePlayersOwnOtherwiseNeverBackwards) {
    const std::vector<Case> cases = {
        {"the row containing the played frame a look-ahead from now",
         12,
         {
             {0.0, 2 * rowFrames + 100, {0, 11}, {0, 2}},     // the first: the frame played now
             {0.010, 2 * rowFrames + 600, {0, 11}, {0, 2}},   // 441 frames ahead: still row 2
             {0.010, 3 * rowFrames - 300, {0, 11}, {0, 3}},   // 441 ahead crosses into row 3
             {0.0167, 5 * rowFrames - 740, {0, 11}, {0, 4}},  // 736 ahead: 4 short of row 5
         }},
        {"the player's own position before the stream's first timing report",
         10,
         {
             {0.0, std::nullopt, {0, 9}, {0, 9}},
             {0.01, std::nullopt, {0, 9}, {0, 9}},
         }},
        {"the player's row held until the heard position reaches it",
         10,
         {
             {0.0, std::nullopt, {0, 9}, {0, 9}},
             {0.01, 2 * rowFrames, {0, 9}, {0, 9}},         // heard: row 2, behind the show
             {0.01, 8 * rowFrames + 3000, {0, 9}, {0, 9}},  // heard: row 8, still behind
             {0.01, 9 * rowFrames + 3000, {0, 9}, {0, 9}},  // heard catches up
         }},
        {"the player's position when timing is lost, then never back to the heard row",
         20,
         {
             {0.0, 4 * rowFrames, {0, 19}, {0, 4}},
             {0.01, std::nullopt, {0, 19}, {0, 19}},
             {0.01, 5 * rowFrames, {0, 19}, {0, 19}},
         }},
        {"the player's position when the heard row is no longer noted",
         100,  // order 0's 64 rows and order 1's first 36; the ring holds the last 64
         {
             {0.0, 10 * rowFrames, {1, 35}, {1, 35}},
             {0.01, 36 * rowFrames + 1, {1, 35}, {1, 35}},  // noted, but behind the show
             {0.01, 99 * rowFrames + 10, {1, 35}, {1, 35}},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowStartRing ring{};
        renderRows(c.rowsRendered, ring);
        HeardClock clock;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            const SongPosition shown =
                chooseShowPosition(clock, step.lookAhead, step.played, ring, step.player);
            EXPECT_EQ(shown.orderIndex, step.shown.orderIndex) << "step " << i;
            EXPECT_EQ(shown.row, step.shown.row) << "step " << i;
        }
    }
}

// Pictures at a steady 60 Hz against a stream whose played frame runs with the clock, for every
// phase of the pictures against the row start, on a bare server and a compositor. A flash
// (order 0 row 56) takes its colour at the next picture's clear, so it is seen a refresh after
// the first picture whose next-picture row reaches it; the main scene's entry (order 1 row 0) is
// seen in the first picture handed its row (drawn ahead, it is swapped as soon as the opening's
// pictures the latency was measured on). Either is seen within half a refresh of its hit.
TEST(ShowPosition, EntryAndFlashAreSeenInThePictureNearestToTheirHits) {
    RowStartRing ring{};
    renderRows(70, ring);  // the ring holds rows 6 to 69: order 0 row 6 to order 1 row 5
    const double period = 1.0 / 60.0;
    struct Change {
        const char* name;
        SongPosition position;
        double ShowLookAheads::*lookAhead;
        double seenAfterHanded;
    };
    const Change changes[] = {
        {"the entry", {1, 0}, &ShowLookAheads::picture, 0.0},
        {"a flash", {0, 56}, &ShowLookAheads::nextPicture, period},
    };
    for (const Change& change : changes) {
        const double heard = (change.position.orderIndex * 64 + change.position.row) *
                             static_cast<double>(rowFrames) / 44100.0;
        for (const double seenIn : {0.002, 0.029}) {
            for (int32_t phase = 0; phase < 40; ++phase) {
                SCOPED_TRACE(std::string(change.name) + ", seen " + std::to_string(seenIn) +
                             " s after sampling, phase " + std::to_string(phase));
                HeardClock clock;
                double seen = -1.0;
                for (double sampled = 4.0 + phase * period / 40.0; sampled < 6.0;
                     sampled += period) {
                    const auto played = static_cast<int64_t>(sampled * 44100.0);
                    const double lookAhead = showLookAheads(seenIn, period).*change.lookAhead;
                    const SongPosition handed =
                        chooseShowPosition(clock, lookAhead, played, ring, SongPosition{1, 5});
                    if (handed.orderIndex * 64 + handed.row >=
                        change.position.orderIndex * 64 + change.position.row) {
                        seen = sampled + seenIn + change.seenAfterHanded;
                        break;
                    }
                }
                ASSERT_GE(seen, 0.0);
                EXPECT_LE(std::abs(seen - heard), period / 2 + 1e-4);
            }
        }
    }
}

}  // namespace
