// The render path that notes row starts: the same frames as plain rendering, each row named
// from the frame on which it is first heard, and lookups of the row containing a frame.
#include "player/row_starts.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        mixFrames(player, out.data() + 2 * done,
                  static_cast<int32_t>(std::min<int64_t>(4096, frames - done)));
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

// A song whose rows are heard apart: one looped note of constant level held from row 0, and
// every row sets its own volume, so the output changes on the first frame of each row and on no
// other. Rows last 3 ticks of 882 frames, then 3 of 3445 (tempo 32), one of them held 9 ticks,
// then 1 tick of 432 frames; row 20 breaks to row 10 of the next order.
TestModule audibleRowsModule() {
    TestModule module;
    module.orders = {0, 1};
    addPattern(module);
    addPattern(module);
    module.samples.push_back(constantSample(32, 100, 0, 32));
    for (int32_t pattern = 0; pattern < 2; ++pattern)
        for (int32_t row = 0; row < 64; ++row)
            setEffect(module, pattern, row, 0, 0xC, pattern == 0 ? 1 + row : 64 - row);
    setCell(module, 0, 0, 0, 1, 428, 0xC, 1);
    setEffect(module, 0, 0, 1, 0xF, 0x03);
    setEffect(module, 0, 5, 2, 0xF, 0x20);
    setEffect(module, 0, 8, 1, 0xE, 0xE2);
    setEffect(module, 0, 12, 1, 0xF, 0x01);
    setEffect(module, 0, 14, 2, 0xF, 0xFF);
    setEffect(module, 0, 20, 3, 0xD, 0x10);
    return module;
}

}  // namespace

TEST(RowStarts, SameFramesAndEveryRowAtItsFrame) {
    // 60 rows of the shipped song's opening: the noting path renders what plain rendering does.
    const int64_t songFrames = 60 * 3528;
    RowStartRing songRing{};
    EXPECT_EQ(renderNoting(*startShippedSong(), songFrames, songRing),
              renderPlain(*startShippedSong(), songFrames));
    EXPECT_EQ(songRing.framesRendered, songFrames);

    // Over the song whose rows are heard, the row the ring names for each frame, asked after
    // each request as the frame loop asks, changes exactly where the output does.
    const TestModule module = audibleRowsModule();
    LoadedModule plain = loadModule(module);
    LoadedModule noting = loadModule(module);
    ASSERT_NE(plain.player, nullptr);
    ASSERT_NE(noting.player, nullptr);
    const int64_t frames = 125000;
    const std::vector<int16_t> heard = renderPlain(*plain.player, frames);
    RowStartRing ring{};
    constexpr int64_t requestFrames = 1103;
    std::vector<int16_t> out(2 * requestFrames);
    std::vector<RowStart> noted, audible;
    for (int64_t done = 0; done < frames; done += requestFrames) {
        const auto count = static_cast<int32_t>(std::min(requestFrames, frames - done));
        renderFramesNotingRows(*noting.player, out.data(), count, ring);
        ASSERT_TRUE(std::equal(out.begin(), out.begin() + 2 * count, heard.begin() + 2 * done));
        for (int64_t frame = done; frame < done + count; ++frame) {
            RowStart here{frame, -1, -1};
            ASSERT_TRUE(findRowAt(ring, frame, here.order, here.row)) << frame;
            if (noted.empty() || here.order != noted.back().order || here.row != noted.back().row)
                noted.push_back(here);
            if (frame == 0 || heard[2 * frame] != heard[2 * frame - 2]) audible.push_back(here);
        }
    }
    EXPECT_EQ(noted, audible);
    std::vector<RowStart> expected;
    for (int32_t row = 0; row <= 20; ++row) expected.push_back({-1, 0, row});
    for (int32_t row = 10; expected.size() < noted.size(); ++row) expected.push_back({-1, 1, row});
    ASSERT_GE(noted.size(), 40u);
    for (std::size_t i = 0; i < noted.size(); ++i) {
        EXPECT_EQ(noted[i].order, expected[i].order) << i;
        EXPECT_EQ(noted[i].row, expected[i].row) << i;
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
