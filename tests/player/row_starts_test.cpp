// The render path that notes row starts: the same frames as plain rendering, every row start at
// the frame the reference stepping finds, and lookups of the row containing a frame.
#include "player/row_starts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "embedded_assets.h"
#include "player_harness.h"

namespace {

// A player of its own at the start of the shipped song.
std::unique_ptr<ModulePlayer> startShippedSong() {
    auto player = std::make_unique<ModulePlayer>();
    EXPECT_TRUE(fillModulePlayer(*player, moduleImage, moduleImageSize));
    return player;
}

std::vector<int16_t> renderPlain(ModulePlayer& player, int64_t frames) {
    std::vector<int16_t> out(2 * static_cast<std::size_t>(frames));
    for (int64_t done = 0; done < frames; done += 4096)
        mixFrames(player, out.data() + 2 * done, static_cast<int32_t>(std::min<int64_t>(4096, frames - done)));
    return out;
}

// Renders like the audio output: requests of a size unrelated to the tick length.
std::vector<int16_t> renderNoting(ModulePlayer& player, int64_t frames, RowStartRing& ring) {
    constexpr int64_t requestFrames = 1103;
    std::vector<int16_t> out(2 * static_cast<std::size_t>(frames));
    for (int64_t done = 0; done < frames; done += requestFrames) {
        const auto count = static_cast<int32_t>(std::min(requestFrames, frames - done));
        renderFramesNotingRows(player, out.data() + 2 * done, count, ring);
    }
    return out;
}

}  // namespace

TEST(RowStarts, SameFramesAndEveryRowAtItsFrame) {
    // 60 rows of the opening order: fewer than the ring holds, so every start is still noted.
    const int64_t frames = 60 * 3528;
    const std::vector<int16_t> plain = renderPlain(*startShippedSong(), frames);
    const std::vector<RowStart> starts = collectRowStarts(*startShippedSong(), frames);
    ASSERT_EQ(starts.size(), 60u);

    RowStartRing ring{};
    const std::vector<int16_t> noted = renderNoting(*startShippedSong(), frames, ring);
    EXPECT_EQ(noted, plain);
    EXPECT_EQ(ring.framesRendered, frames);

    for (std::size_t i = 0; i < starts.size(); ++i) {
        int32_t order = -1, row = -1;
        ASSERT_TRUE(findRowAt(ring, starts[i].frame, order, row)) << i;
        EXPECT_EQ((RowStart{starts[i].frame, order, row}), starts[i]);
        if (i == 0) continue;
        // The frame before a row start still belongs to the row before.
        ASSERT_TRUE(findRowAt(ring, starts[i].frame - 1, order, row));
        EXPECT_EQ((RowStart{starts[i - 1].frame, order, row}), starts[i - 1]);
    }
}

TEST(RowStarts, FramesBeforeTheOldestNoteOrAnEmptyRingAreNotFound) {
    RowStartRing ring{};
    int32_t order = -1, row = -1;
    EXPECT_FALSE(findRowAt(ring, 0, order, row));

    // 100 rows: the first 36 notes have been overwritten.
    const int64_t frames = 100 * 3528;
    const std::vector<RowStart> starts = collectRowStarts(*startShippedSong(), frames);
    renderNoting(*startShippedSong(), frames, ring);
    const int64_t oldestKept = starts[starts.size() - rowStartCapacity].frame;
    EXPECT_FALSE(findRowAt(ring, oldestKept - 1, order, row));
    ASSERT_TRUE(findRowAt(ring, oldestKept, order, row));
    ASSERT_TRUE(findRowAt(ring, frames + 100000, order, row));  // the latest row holds on
    EXPECT_EQ((RowStart{starts.back().frame, order, row}), starts.back());
    EXPECT_EQ(order, 1);  // past the opening
}
