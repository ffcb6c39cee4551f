// The position the show is handed and the frame it seeks: the heard row when the stream reports
// what it plays, looked up one frame's time ahead and never moving back; the player's own
// position otherwise, and never a row the show has already left once the heard one takes over.
// The row starts come from the shipped song rendered through the audio output's render path;
// the stream's played frame is whatever each case says the stream reports.
#include "app/heard_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "embedded_assets.h"
#include "player/module_player.h"
#include "player/row_starts.h"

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
        {1.0f, 44100, 44100},                        // the first sample: nothing to go by
        {1.0f + 8 / 1024.0f, 44444, 44444 + 344},    // a 7.8 ms frame: 344 frames ahead
        {1.0f + 24 / 1024.0f, 45133, 45133 + 689},   // a 15.6 ms frame
        {2.0f + 24 / 1024.0f, 89233, 89233 + 2205},  // after a 1 s stall: capped at 50 ms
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

// The first orders' rows last 3528 output frames (80 ms): the song's row r from the start
// (order r / 64, row r % 64) starts at r * 3528.
constexpr int64_t rowFrames = 3528;

// One frame of the show: its time, what the stream reports (nothing before the first timing
// report), where the player stands, and the position the show must be handed.
struct Step {
    double time;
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
        {"the row containing the played frame a frame's time ahead",
         12,
         {
             {1.0, 2 * rowFrames + 100, {0, 11}, {0, 2}},    // the first: the frame played now
             {1.010, 2 * rowFrames + 600, {0, 11}, {0, 2}},  // 441 frames ahead: still row 2
             {1.020, 3 * rowFrames - 300, {0, 11}, {0, 3}},  // 441 ahead crosses into row 3
             {1.030, 5 * rowFrames + 10, {0, 11}, {0, 5}},
         }},
        {"the player's own position before the stream's first timing report",
         10,
         {
             {0.5, std::nullopt, {0, 9}, {0, 9}},
             {0.51, std::nullopt, {0, 9}, {0, 9}},
         }},
        {"the player's row held until the heard position reaches it",
         10,
         {
             {0.5, std::nullopt, {0, 9}, {0, 9}},
             {0.51, 2 * rowFrames, {0, 9}, {0, 9}},         // heard: row 2, behind the show
             {0.52, 8 * rowFrames + 3000, {0, 9}, {0, 9}},  // heard: row 8, still behind
             {0.53, 9 * rowFrames + 3000, {0, 9}, {0, 9}},  // heard catches up
         }},
        {"the player's position when timing is lost, then never back to the heard row",
         20,
         {
             {2.0, 4 * rowFrames, {0, 19}, {0, 4}},
             {2.01, std::nullopt, {0, 19}, {0, 19}},
             {2.02, 5 * rowFrames, {0, 19}, {0, 19}},
         }},
        {"the player's position when the heard row is no longer noted",
         100,  // order 0's 64 rows and order 1's first 36; the ring holds the last 64
         {
             {3.0, 10 * rowFrames, {1, 35}, {1, 35}},
             {3.01, 36 * rowFrames + 1, {1, 35}, {1, 35}},  // noted, but behind the show
             {3.02, 99 * rowFrames + 10, {1, 35}, {1, 35}},
         }},
        {"a stall's look-ahead capped at 50 ms",
         12,
         {
             {1.0, 4 * rowFrames, {0, 11}, {0, 4}},
             {2.0, 6 * rowFrames - 2206, {0, 11}, {0, 5}},  // 2205 frames ahead: one short of row 6
             {2.5, 7 * rowFrames - 2205, {0, 11}, {0, 7}},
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
                chooseShowPosition(clock, step.time, step.played, ring, step.player);
            EXPECT_EQ(shown.orderIndex, step.shown.orderIndex) << "step " << i;
            EXPECT_EQ(shown.row, step.shown.row) << "step " << i;
        }
    }
}

}  // namespace
