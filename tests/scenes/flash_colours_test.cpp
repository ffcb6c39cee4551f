// The opening's colour sequence: the draws the show's colours were chosen from, from its start.
#include "scenes/flash_colours.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The first twelve draws of seed 1: the four flashes' red, green and blue of the golden opening
// pictures, the sequence the C library's rand gives unseeded on the machines the pictures were
// first drawn on.
constexpr int32_t seedOneDraws[] = {1804289383, 846930886,  1681692777, 1714636915,
                                    1957747793, 424238335,  719885386,  1649760492,
                                    596516649,  1189641421, 1025202362, 1350490027};

TEST(FlashDraws, SeedOneGivesTheOpeningsColoursAndSeedingAgainRestartsThem) {
    FlashDraws draws;
    for (int pass = 0; pass < 2; ++pass) {
        seedFlashDraws(draws, 1);
        for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(nextFlashDraw(draws), seedOneDraws[i]) << i;
    }
}

}  // namespace
