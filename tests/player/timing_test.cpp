// Song timing: how long rows last and where the song goes next, read as the frame that starts
// each row.
#include "player_harness.h"

#include <functional>

#include "embedded_assets.h"

namespace {

// The place of a row in the song. The defaulted comparison lets whole vectors of positions be
// compared in one expectation.
struct Position {
    int32_t order;
    int32_t row;
    bool operator==(const Position&) const = default;
};

// Expects row start number index, counted from 0, at this frame. The index must be below the
// case's number of positions, since only that many row starts are known to exist.
struct FrameCheck {
    std::size_t index;  // which row start
    int64_t frame;
};

// One small song and the path it should take. orders may name patterns 0 and 1, which the test
// adds for every case; frames may be empty when only the path matters.
struct TimingCase {
    const char* name;
    std::vector<uint8_t> orders;
    std::function<void(TestModule&)> cells;
    std::vector<Position> positions;  // the first row starts, in order
    std::vector<FrameCheck> frames;
};

// Both ends are included, so rowRange(0, 3, 3) is a single row.
std::vector<Position> rowRange(int32_t order, int32_t first, int32_t last) {
    std::vector<Position> rows;
    for (int32_t r = first; r <= last; ++r) rows.push_back({order, r});
    return rows;
}

// Joins stretches of rows, so that a jump in the song shows as a seam between two ranges.
std::vector<Position> operator+(std::vector<Position> a, const std::vector<Position>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A row lasts speed x delay factor x frames per tick. The tick lengths here fit 110250 / tempo,
// rounded down: 110250 / 32 = 3445 and 110250 / 255 = 432. The path is compared row by row, and
// selected frames check the lengths.
TEST(Timing, RowLengthsAndJumps) {
    const TimingCase cases[] = {
        {"start values: 6 ticks of 882 frames",
         {0},
         [](TestModule&) {},
         rowRange(0, 0, 3),
         {{1, 5292}, {3, 3 * 5292}}},
        {"F04 from the first row",
         {0},
         [](TestModule& m) { setEffect(m, 0, 0, 0, 0xF, 0x04); },
         rowRange(0, 0, 2),
         {{1, 3528}, {2, 7056}}},
        {"F1F: 31 ticks per row",
         {0},
         [](TestModule& m) { setEffect(m, 0, 0, 0, 0xF, 0x1F); },
         rowRange(0, 0, 1),
         {{1, 31 * 882}}},
        {"F20 in row 1: 3445 frames per tick from that row's first tick",
         {0},
         [](TestModule& m) { setEffect(m, 0, 1, 2, 0xF, 0x20); },
         rowRange(0, 0, 2),
         {{1, 5292}, {2, 5292 + 6 * 3445}}},
        {"FFF: 432 frames per tick",
         {0},
         [](TestModule& m) { setEffect(m, 0, 0, 0, 0xF, 0xFF); },
         rowRange(0, 0, 1),
         {{1, 6 * 432}}},
        {"F00 changes nothing",
         {0},
         [](TestModule& m) { setEffect(m, 0, 0, 0, 0xF, 0x00); },
         rowRange(0, 0, 1),
         {{1, 5292}}},
        {"the last order wraps to order 0",
         {0, 1},
         [](TestModule& m) { setEffect(m, 0, 0, 0, 0xF, 0x01); },
         rowRange(0, 0, 63) + rowRange(1, 0, 63) + rowRange(0, 0, 0),
         {{64, 64 * 882}}},
        {"B02 jumps to order 2 at the end of the row",
         {0, 1, 1},
         [](TestModule& m) { setEffect(m, 0, 3, 0, 0xB, 0x02); },
         rowRange(0, 0, 3) + rowRange(2, 0, 1),
         {{4, 4 * 5292}}},
        {"B at or past the song length goes to order 0",
         {0, 1, 1},
         [](TestModule& m) { setEffect(m, 0, 3, 3, 0xB, 0x03); },
         rowRange(0, 0, 3) + rowRange(0, 0, 1),
         {}},
        {"D15 continues at row 15 of the next order",
         {0, 1},
         [](TestModule& m) { setEffect(m, 0, 2, 0, 0xD, 0x15); },
         rowRange(0, 0, 2) + rowRange(1, 15, 16),
         {}},
        {"D at the last order continues in order 0",
         {1, 0},
         [](TestModule& m) { setEffect(m, 0, 2, 0, 0xD, 0x15); },
         rowRange(0, 0, 63) + rowRange(1, 0, 2) + rowRange(0, 15, 16),
         {}},
        {"D64 and DFF continue at row 0",
         {0, 1, 1},
         [](TestModule& m) {
             // The parameter holds two decimal digits: 0x64 is row 64 and 0xFF is 15 x 10 + 15 =
             // 165. Both are past the pattern's end and start the next order at row 0.
             setEffect(m, 0, 1, 0, 0xD, 0x64);
             setEffect(m, 1, 1, 0, 0xD, 0xFF);
         },
         rowRange(0, 0, 1) + rowRange(1, 0, 1) + rowRange(2, 0, 1),
         {}},
        {"D5E and D5F (rows 64, 65) continue at row 63",
         {0, 1, 1},
         [](TestModule& m) {
             // 5 x 10 + 14 is 64, the same number as D64, yet this one is held at row 63, so the
             // digits matter and not just their sum. Orders 1 and 2 share pattern 1, whose D5F
             // sends the song on to row 63 twice.
             setEffect(m, 0, 1, 0, 0xD, 0x5E);
             setEffect(m, 1, 63, 0, 0xD, 0x5F);
         },
         rowRange(0, 0, 1) + rowRange(1, 63, 63) + rowRange(2, 63, 63) + rowRange(0, 63, 63),
         {}},
        {"B then D in one row: B's order, D's row",
         {0, 1, 1},
         [](TestModule& m) {
             setEffect(m, 0, 1, 0, 0xB, 0x02);
             // Channels are handled from the first to the last, so the D comes after the B here
             // and must not replace its order. The next case has them the other way round, where
             // the B must not reset the row.
             setEffect(m, 0, 1, 1, 0xD, 0x05);
         },
         rowRange(0, 0, 1) + rowRange(2, 5, 6),
         {}},
        {"D then B in one row: B's order, D's row",
         {0, 1, 1},
         [](TestModule& m) {
             setEffect(m, 0, 1, 0, 0xD, 0x05);
             setEffect(m, 0, 1, 3, 0xB, 0x02);
         },
         rowRange(0, 0, 1) + rowRange(2, 5, 6),
         {}},
        {"E60 in row 8 and E62 in row 12 play rows 8 to 12 three times",
         {0},
         [](TestModule& m) {
             setEffect(m, 0, 0, 0, 0xF, 0x01);
             setEffect(m, 0, 8, 1, 0xE, 0x60);
             // The count is the number of repeats, so 2 means three passes in all. E60 is met
             // again on each pass without resetting the count, or the loop would not end.
             setEffect(m, 0, 12, 2, 0xE, 0x62);
         },
         rowRange(0, 0, 12) + rowRange(0, 8, 12) + rowRange(0, 8, 14),
         {{13, 13 * 882}}},
        {"the pattern loop spans patterns: its start row is kept",
         {0, 1},
         [](TestModule& m) {
             setEffect(m, 0, 0, 0, 0xF, 0x01);
             setEffect(m, 0, 60, 1, 0xE, 0x60);
             // Only a row number is remembered, not its order: the jump from order 1 goes to row
             // 60 of order 1, although E60 stood in order 0.
             setEffect(m, 1, 2, 1, 0xE, 0x61);
         },
         rowRange(0, 0, 63) + rowRange(1, 0, 2) + rowRange(1, 60, 63) + rowRange(0, 0, 0),
         {}},
        // One pattern loop for the whole player: in one row only the first channel's E6x with
        // a count is counted, so the song always moves on.
        {"E61 in two channels of one row loops once",
         {0},
         [](TestModule& m) {
             // The speed effect uses channel 2 to leave channels 0 and 1 free. With no E60 in the
             // song the loop starts at row 0.
             setEffect(m, 0, 0, 2, 0xF, 0x01);
             setEffect(m, 0, 2, 0, 0xE, 0x61);
             setEffect(m, 0, 2, 1, 0xE, 0x61);
         },
         rowRange(0, 0, 2) + rowRange(0, 0, 2) + rowRange(0, 3, 5),
         {}},
        {"E62 then E63 in one row: the first channel's count",
         {0},
         [](TestModule& m) {
             setEffect(m, 0, 0, 2, 0xF, 0x01);
             setEffect(m, 0, 2, 0, 0xE, 0x62);
             setEffect(m, 0, 2, 3, 0xE, 0x63);
         },
         rowRange(0, 0, 2) + rowRange(0, 0, 2) + rowRange(0, 0, 2) + rowRange(0, 3, 4),
         {}},
        {"E60 before E61 in one row: the start is set, the count is the E61's",
         {0},
         [](TestModule& m) {
             setEffect(m, 0, 0, 2, 0xF, 0x01);
             // The start moves to row 3 before the count is read, so row 3 alone is repeated. The
             // E60 does not use up the one count allowed in a row.
             setEffect(m, 0, 3, 0, 0xE, 0x60);
             setEffect(m, 0, 3, 1, 0xE, 0x61);
         },
         rowRange(0, 0, 3) + rowRange(0, 3, 5),
         {}},
        {"EE2 at speed 6: 18 ticks",
         {0},
         [](TestModule& m) { setEffect(m, 0, 0, 2, 0xE, 0xE2); },
         rowRange(0, 0, 2),
         {{1, 18 * 882}, {2, 24 * 882}}},
        {"EE1 and EE2 in one row multiply",
         {0},
         [](TestModule& m) {
             // 6 ticks x (1 + 1) x (2 + 1) = 36 ticks.
             setEffect(m, 0, 0, 0, 0xE, 0xE1);
             setEffect(m, 0, 0, 1, 0xE, 0xE2);
         },
         rowRange(0, 0, 1),
         {{1, 36 * 882}}},
        {"EE2 then F03: the delay factor is kept",
         {0},
         [](TestModule& m) {
             // 3 ticks x 3 = 9. Row 1 then lasts 3 ticks, from 9 to 12: the speed stays but the
             // delay ends with its row.
             setEffect(m, 0, 0, 0, 0xE, 0xE2);
             setEffect(m, 0, 0, 1, 0xF, 0x03);
         },
         rowRange(0, 0, 2),
         {{1, 9 * 882}, {2, 12 * 882}}},
        {"F03 then EE2: the new speed is delayed",
         {0},
         [](TestModule& m) {
             setEffect(m, 0, 0, 0, 0xF, 0x03);
             setEffect(m, 0, 0, 1, 0xE, 0xE2);
         },
         rowRange(0, 0, 2),
         {{1, 9 * 882}, {2, 12 * 882}}},
    };
    for (const TimingCase& c : cases) {
        TestModule module;
        module.orders = c.orders;
        for (int p = 0; p < 2; ++p) addPattern(module);
        c.cells(module);
        LoadedModule loaded = loadModule(module);
        ASSERT_NE(loaded.player, nullptr) << c.name;
        // The time allowed is 36 ticks of 882 frames, or 31752 frames, per expected row. That is
        // the longest row above (EE1 with EE2) and also covers 6 x 3445 = 20670. A case with
        // longer rows needs a larger factor.
        const std::vector<RowStart> starts =
            collectRowStarts(*loaded.player, static_cast<int64_t>(c.positions.size()) * 36 * 882);
        // Shorter rows yield more starts than expected, and the surplus is ignored. Too few must
        // stop the test here, because the code below indexes starts without a check.
        ASSERT_GE(starts.size(), c.positions.size()) << c.name;
        std::vector<Position> actual;
        for (std::size_t i = 0; i < c.positions.size(); ++i)
            actual.push_back({starts[i].order, starts[i].row});
        EXPECT_EQ(actual, c.positions) << c.name;
        for (const FrameCheck& f : c.frames)
            EXPECT_EQ(starts[f.index].frame, f.frame) << c.name << " " << f.index;
    }
}

TEST(ShippedSong, PlaysOrderZeroOnceThenLoopsOrdersOneToSixteen) {
    ModulePlayer player{};
    ASSERT_TRUE(fillModulePlayer(player, moduleImage, moduleImageSize));
    EXPECT_EQ(player.channelCount, 4);
    EXPECT_EQ(player.songLength, 17);
    EXPECT_EQ(player.patternCount, 16);
    const int64_t orderFrames = 225792;  // 64 rows of 4 ticks of 882 frames
    // The extra frame takes in the row that starts exactly at the end of pass 33, hence the + 1 in
    // the count. 34 passes are order 0, two rounds of orders 1 to 16, and order 1 once more.
    const std::vector<RowStart> starts = collectRowStarts(player, 34 * orderFrames + 1);
    ASSERT_EQ(starts.size(), 34u * 64 + 1);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const int32_t pass = static_cast<int32_t>(i / 64);
        // Pass 16 gives 1 + 15 % 16 = 16, the last order, and pass 17 gives 1 + 16 % 16 = 1, not
        // 0.
        const int32_t expectedOrder = pass == 0 ? 0 : 1 + (pass - 1) % 16;
        ASSERT_EQ(starts[i], (RowStart{static_cast<int64_t>(i) * 3528, expectedOrder,
                                       static_cast<int32_t>(i % 64)}))
            << i;
    }
}

}  // namespace

// Delays in every channel of one row multiply past the 32-bit range (8 x EEF at speed 31 asks
// for 31 x 16^8 ticks); the row is held at its longest allowed length instead, and a speed
// change after it stays in range too.
TEST(PatternDelay, StackedDelaysAreHeldAtTheLongestRow) {
    TestModule module;
    module.channelCount = 8;
    // The signature has to agree with the channel count; it is four bytes without a terminating
    // zero.
    std::memcpy(module.signature, "8CHN", 4);
    addPattern(module);
    setEffect(module, 0, 0, 0, 0xF, 0x1F);
    // Each EEF multiplies the row by 16. Three of them already ask for 31 x 4096 = 126976 ticks,
    // more than the limit of 65536 checked below.
    for (int32_t channel = 1; channel < 8; ++channel) setEffect(module, 0, 0, channel, 0xE, 0xEF);
    LoadedModule loaded = loadModule(module);
    ASSERT_NE(loaded.player, nullptr);
    // Only the row's effects are run, with no ticks or frames, so the huge row costs no time.
    processRow(*loaded.player);
    EXPECT_EQ(loaded.player->rowTicks, 1 << 16);

    // Replaces the delay in channel 7. The module is loaded again because the first player has
    // already processed its row.
    setEffect(module, 0, 0, 7, 0xF, 0x1F);  // the speed change now comes after the delays
    LoadedModule again = loadModule(module);
    ASSERT_NE(again.player, nullptr);
    processRow(*again.player);
    // The row stays a whole number of speeds: 65536 / 31 is 2114 in integers, and 2114 x 31 =
    // 65534 ticks.
    EXPECT_EQ(again.player->rowTicks, (1 << 16) / 31 * 31);  // the delay factor kept, as always
    EXPECT_EQ(again.player->speed, 31);
}
