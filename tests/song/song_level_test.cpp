// The shipped song as the player renders it: a healthy level in every section, and a loop from
// the last order back to order 1 that sounds like order 1 did when the opening led into it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "player/module_player.h"
#include "song_file.h"

namespace {

constexpr int32_t orderFrames = 225792;  // 64 rows x 4 ticks x 882 frames
constexpr int ordersRendered = 18;       // the whole song once, then order 1 again after the jump

struct Level {
    int peak;
    double rms;
};

Level measure(const std::vector<int16_t>& samples, size_t first, size_t count) {
    Level level{0, 0};
    double sum = 0;
    for (size_t i = first; i < first + count; ++i) {
        level.peak = std::max(level.peak, std::abs(static_cast<int>(samples[i])));
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    level.rms = std::sqrt(sum / static_cast<double>(count));
    return level;
}

class RenderedSong : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        image = readShippedSong();
        ModulePlayer player{};
        ASSERT_TRUE(fillModulePlayer(player, image.data(), image.size()));
        samples.assign(static_cast<size_t>(ordersRendered) * orderFrames * 2, 0);
        mixFrames(player, samples.data(), ordersRendered * orderFrames);
    }
    static size_t orderStart(int order) { return static_cast<size_t>(order) * orderFrames * 2; }
    static std::vector<uint8_t> image;
    static std::vector<int16_t> samples;
};
std::vector<uint8_t> RenderedSong::image;
std::vector<int16_t> RenderedSong::samples;

TEST_F(RenderedSong, PeaksAboveMinusSixDecibelsAndNoSectionFallsQuiet) {
    const Level whole = measure(samples, 0, orderStart(17));
    EXPECT_GT(whole.peak, 16384);
    for (int order = 0; order < 17; ++order) {
        const Level level =
            measure(samples, orderStart(order), static_cast<size_t>(orderFrames) * 2);
        // About -24 dBFS RMS: quieter than that, a section has lost an instrument.
        EXPECT_GT(level.rms, 2000.0) << "order " << order;
    }
}

TEST_F(RenderedSong, OrderOneAfterTheJumpSoundsLikeOrderOneAfterTheOpening) {
    const size_t count = static_cast<size_t>(orderFrames) * 2;
    double difference = 0, signal = 0;
    for (size_t i = 0; i < count; ++i) {
        const double first = samples[orderStart(1) + i], again = samples[orderStart(17) + i];
        difference += (first - again) * (first - again);
        signal += first * first;
    }
    // Play positions carry over from the notes before, so the two passes are close, not equal;
    // a note left hanging across the jump or a channel not reset shows as a large difference.
    EXPECT_LT(std::sqrt(difference / signal), 0.25);
}

}  // namespace
