// Song timing against a reference module player: for modules that use the speed, tempo, jump,
// break, loop and delay effects, every row starts on the same output frame in our player as in
// libopenmpt (44100 Hz, position read back after every single frame it renders).
#include "player_harness.h"

#include <libopenmpt/libopenmpt.hpp>

#include <functional>

#include "embedded_assets.h"

namespace {

struct Position {
    int64_t frame;
    int32_t order;
    int32_t row;
    bool operator==(const Position&) const = default;
};

void PrintTo(const Position& p, std::ostream* os) {
    *os << "{frame " << p.frame << ", order " << p.order << ", row " << p.row << "}";
}

// The reference reports its position after each read; reading one frame at a time, the frame
// after which the position changes is the first frame of the new row.
std::vector<Position> referenceRowStarts(const uint8_t* image, std::size_t size, int64_t frames) {
    openmpt::module module(image, size);
    module.set_repeat_count(-1);  // our songs never end
    std::vector<Position> starts{{0, module.get_current_order(), module.get_current_row()}};
    int16_t frame[2];
    for (int64_t i = 0; i < frames; ++i) {
        if (module.read_interleaved_stereo(44100, 1, frame) != 1) break;
        const int32_t order = module.get_current_order(), row = module.get_current_row();
        if (order != starts.back().order || row != starts.back().row)
            starts.push_back({i, order, row});
    }
    return starts;
}

std::vector<Position> ourRowStarts(const uint8_t* image, std::size_t size, int64_t frames) {
    std::vector<Position> starts;
    ModulePlayer player{};
    if (!fillModulePlayer(player, image, size)) return starts;
    for (const RowStart& r : collectRowStarts(player, frames))
        if (starts.empty() || r.order != starts.back().order || r.row != starts.back().row)
            starts.push_back({r.frame, r.order, r.row});
    return starts;
}

struct RowKey {
    int32_t order;
    int32_t row;
};

// Both players visit the same rows in the same order, and every row lasts as many frames in
// both, except the rows listed in `tempoRows`: a tempo change applies to the tick that reads it
// here and from the next tick on in the reference, so only that row's length differs.
void expectSameRowStarts(const uint8_t* image, std::size_t size, int64_t frames, const char* name,
                         const std::vector<RowKey>& tempoRows = {}) {
    const std::vector<Position> ours = ourRowStarts(image, size, frames);
    const std::vector<Position> reference = referenceRowStarts(image, size, frames);
    ASSERT_GT(ours.size(), 10u) << name;
    const std::size_t count = std::min(ours.size(), reference.size());
    EXPECT_GE(count + 1, std::max(ours.size(), reference.size())) << name;
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(ours[i].order, reference[i].order) << name << ": row start " << i;
        ASSERT_EQ(ours[i].row, reference[i].row) << name << ": row start " << i;
        if (i + 1 == count) break;
        bool tempoRow = false;
        for (const RowKey& key : tempoRows)
            tempoRow |= key.order == ours[i].order && key.row == ours[i].row;
        if (tempoRow) continue;
        ASSERT_EQ(ours[i + 1].frame - ours[i].frame, reference[i + 1].frame - reference[i].frame)
            << name << ": length of row start " << i << " (order " << ours[i].order << ", row "
            << ours[i].row << ")";
    }
    if (tempoRows.empty()) {
        EXPECT_EQ(ours, reference) << name;  // and so the same frames throughout
    }
}

struct OracleCase {
    const char* name;
    std::vector<uint8_t> orders;
    std::function<void(TestModule&)> cells;
    std::vector<RowKey> tempoRows;
};

// A note on every fourth row of channel 0 keeps the module an ordinary, audible one. The fine
// volume slide on row 1 marks it as a module of a tracker with the extended effects: the
// reference treats a module that uses none of them as an older format whose pattern break
// ignores its row.
TestModule oracleModule(const OracleCase& c) {
    TestModule module;
    module.orders = c.orders;
    module.samples.push_back(rampSample(64, 0, 64));
    for (int p = 0; p < 3; ++p) {
        addPattern(module);
        for (int row = 0; row < 64; row += 4) setCell(module, p, row, 0, 1, 428);
        setEffect(module, p, 1, 0, 0xE, 0xA1);
    }
    c.cells(module);
    return module;
}

// Left out on purpose, where our rules differ from the reference's: F00 (ignored here, a stop
// there); two pattern delays in one row (they multiply here); pattern-break rows above 63
// (limited to 63 here); a pattern break in an earlier channel than a position jump of the same
// row (the break's row is kept here, row 0 there); a pattern loop whose start and end are in
// different channels, or with different counts in two channels of one row (one loop for the
// whole player here, counted once a row, one per channel there); and jumps
// that come back to the row they leave (no row change to observe). Rows that change the tempo
// are compared by position only (see expectSameRowStarts).
TEST(Oracle, RowStartsMatchTheReferencePlayer) {
    const OracleCase cases[] = {
        {"speed changes",
         {0, 1},
         [](TestModule& m) {
             setEffect(m, 0, 0, 1, 0xF, 0x03);
             setEffect(m, 0, 10, 1, 0xF, 0x08);
             setEffect(m, 0, 20, 2, 0xF, 0x1F);
             setEffect(m, 0, 22, 2, 0xF, 0x01);
             setEffect(m, 1, 5, 3, 0xF, 0x02);
         },
         {}},
        {"tempo changes",
         {0, 1},
         [](TestModule& m) {
             setEffect(m, 0, 0, 1, 0xF, 0x96);   // 150: 735 frames a tick
             setEffect(m, 0, 8, 1, 0xF, 0x20);   // 32
             setEffect(m, 0, 12, 1, 0xF, 0xFF);  // 255
             setEffect(m, 0, 20, 1, 0xF, 0x7D);  // back to 125
             setEffect(m, 1, 0, 2, 0xF, 0x04);
             setEffect(m, 1, 0, 3, 0xF, 0x50);
         },
         {{0, 0}, {0, 8}, {0, 12}, {0, 20}, {1, 0}}},
        {"position jumps",
         {0, 1, 2},
         [](TestModule& m) {
             setEffect(m, 0, 0, 1, 0xF, 0x02);
             setEffect(m, 0, 5, 1, 0xB, 0x02);
             setEffect(m, 2, 9, 2, 0xB, 0x01);
             setEffect(m, 1, 7, 3, 0xB, 0x00);
         },
         {}},
        {"pattern breaks",
         {0, 1, 2},
         [](TestModule& m) {
             setEffect(m, 0, 0, 1, 0xF, 0x02);
             setEffect(m, 0, 3, 1, 0xD, 0x15);
             setEffect(m, 1, 20, 2, 0xD, 0x32);
             setEffect(m, 2, 40, 3, 0xD, 0x00);
         },
         {}},
        {"jump and break in one row",
         {0, 1, 2},
         [](TestModule& m) {
             setEffect(m, 0, 0, 1, 0xF, 0x02);
             setEffect(m, 0, 6, 1, 0xB, 0x02);
             setEffect(m, 0, 6, 2, 0xD, 0x10);
             setEffect(m, 2, 20, 1, 0xB, 0x01);
             setEffect(m, 2, 20, 3, 0xD, 0x30);
             setEffect(m, 1, 40, 2, 0xB, 0x00);
         },
         {}},
        {"pattern loops",
         {0, 1},
         [](TestModule& m) {
             setEffect(m, 0, 0, 1, 0xF, 0x02);
             setEffect(m, 0, 8, 1, 0xE, 0x60);
             setEffect(m, 0, 12, 1, 0xE, 0x62);
             setEffect(m, 0, 30, 2, 0xE, 0x60);
             setEffect(m, 0, 33, 2, 0xE, 0x61);
             setEffect(m, 1, 0, 3, 0xE, 0x60);
             setEffect(m, 1, 4, 3, 0xE, 0x63);
         },
         {}},
        {"the same loop in two channels of one row",
         {0, 1},
         [](TestModule& m) {
             setEffect(m, 0, 0, 1, 0xF, 0x02);
             setEffect(m, 0, 8, 1, 0xE, 0x60);
             setEffect(m, 0, 8, 2, 0xE, 0x60);
             setEffect(m, 0, 12, 1, 0xE, 0x61);
             setEffect(m, 0, 12, 2, 0xE, 0x61);
             setEffect(m, 1, 4, 2, 0xE, 0x60);
             setEffect(m, 1, 4, 3, 0xE, 0x60);
             setEffect(m, 1, 6, 2, 0xE, 0x62);
             setEffect(m, 1, 6, 3, 0xE, 0x62);
         },
         {}},
        {"pattern delays",
         {0, 1},
         [](TestModule& m) {
             setEffect(m, 0, 0, 1, 0xF, 0x03);
             setEffect(m, 0, 2, 1, 0xE, 0xE2);
             setEffect(m, 0, 5, 3, 0xE, 0xEF);
             setEffect(m, 0, 9, 1, 0xE, 0xE1);
             setEffect(m, 0, 9, 2, 0xF, 0x05);
             setEffect(m, 0, 14, 1, 0xF, 0x02);
             setEffect(m, 0, 14, 2, 0xE, 0xE3);
             setEffect(m, 1, 3, 1, 0xE, 0xE1);
             setEffect(m, 1, 3, 2, 0xF, 0xA0);
         },
         {{1, 3}}},
    };
    for (const OracleCase& c : cases) {
        const std::vector<uint8_t> image = buildModule(oracleModule(c));
        expectSameRowStarts(image.data(), image.size(), 60 * 44100, c.name, c.tempoRows);
    }
}

TEST(Oracle, ShippedSongRowStartsMatchTheReferencePlayer) {
    // Order 0, orders 1 to 16, and the jump back to order 1; the zero byte the embedding adds
    // is left out for the reference.
    expectSameRowStarts(moduleImage, moduleImageSize, 18 * 225792 + 1, "shipped song");
}

}  // namespace
