// The committed module: the layout the player and the show rely on, and what the song may use.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "song_file.h"

namespace {

constexpr int orderCount = 17;
constexpr int patternCount = 16;
constexpr int sampleDataBytes = 2616;

class ShippedModule : public ::testing::Test {
protected:
    void SetUp() override {
        image = readShippedSong();
        ASSERT_EQ(image.size(), 20084u);
    }
    int patternOfOrder(int order) const { return image[952 + order]; }
    std::vector<uint8_t> image;
};

TEST_F(ShippedModule, HeaderHasTheSongLayout) {
    EXPECT_EQ(std::string(image.begin() + 1080, image.begin() + 1084), "M.K.");
    EXPECT_EQ(image[950], orderCount);
    EXPECT_EQ(image[951], 0);  // restart byte
    const std::vector<int> orders = {0, 1, 2, 3, 4, 5, 6, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(image[952 + i], i < orderCount ? orders[static_cast<size_t>(i)] : 0)
            << "order entry " << i;
    EXPECT_EQ(*std::max_element(image.begin() + 952, image.begin() + 1080) + 1, patternCount);
}

TEST_F(ShippedModule, TenSamplesFillTheSampleDataAndLoopInsideThemselves) {
    int total = 0;
    for (int s = 0; s < 31; ++s) {
        const size_t header = 20 + static_cast<size_t>(s) * 30;
        const int length = bigEndianWord(image, header + 22) * 2;
        const int loopStart = bigEndianWord(image, header + 26) * 2;
        const int loopLength = bigEndianWord(image, header + 28) * 2;
        SCOPED_TRACE("sample " + std::to_string(s + 1));
        if (s >= 10) {
            EXPECT_EQ(length, 0);
            continue;
        }
        EXPECT_GT(length, 0);
        EXPECT_LE(image[header + 25], 64);  // default volume
        EXPECT_EQ(image[header + 24], 0);   // finetune
        // One-shot samples are stored with loop start 0 and loop length one word.
        if (loopLength > 2) {
            EXPECT_LE(loopStart + loopLength, length);
        } else {
            EXPECT_EQ(loopStart, 0);
        }
        total += length;
    }
    EXPECT_EQ(total, sampleDataBytes);
    EXPECT_EQ(1084 + patternCount * 1024 + total, static_cast<int>(image.size()));
}

// Speed 4 is set once in the first row, the last row jumps back to order 1, and nothing else
// changes the song position or the speed; notes come from the octave 1 to 3 period table and
// every instrument number names one of the ten samples.
TEST_F(ShippedModule, CellsUseOnlyTheAllowedEffectsNotesAndInstruments) {
    const std::set<int> periods = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                   428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                   214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
    const std::set<int> allowedEffects = {0x0, 0x1, 0x4, 0xA, 0xB, 0xC, 0xF};
    const int lastPattern = patternOfOrder(orderCount - 1);
    int speedCells = 0, jumpCells = 0;
    for (int p = 0; p < patternCount; ++p) {
        for (int r = 0; r < 64; ++r) {
            for (int c = 0; c < 4; ++c) {
                const ModuleCell cell = cellAt(image, p, r, c);
                SCOPED_TRACE("pattern " + std::to_string(p) + " row " + std::to_string(r) +
                             " channel " + std::to_string(c));
                EXPECT_TRUE(allowedEffects.count(cell.effect)) << "effect " << cell.effect;
                if (cell.period != 0) {
                    EXPECT_TRUE(periods.count(cell.period)) << "period " << cell.period;
                }
                EXPECT_LE(cell.instrument, 10);
                if (cell.effect == 0xC) {
                    EXPECT_LE(cell.param, 64);
                }
                if (cell.effect == 0xF) {
                    EXPECT_TRUE(p == patternOfOrder(0) && r == 0 && cell.param == 0x04);
                    speedCells += 1;
                }
                if (cell.effect == 0xB) {
                    EXPECT_TRUE(p == lastPattern && r == 63 && cell.param == 0x01);
                    jumpCells += 1;
                }
            }
        }
    }
    EXPECT_EQ(speedCells, 1);
    EXPECT_EQ(jumpCells, 1);
}

}  // namespace
