// Reading the module image: signatures, pattern count, the instrument table and the limits
// that keep every read inside the image.
#include "player_harness.h"

#include <memory>

namespace {

ModulePlayer published;  // what initModulePlayer fills and publishes

TEST(IdentifyChannelCount, MapsSignatures) {
    const struct {
        const char* signature;
        int32_t count;
    } cases[] = {
        {"M.K.", 4}, {"M!K!", 4},   {"FLT8", 8}, {"6CHN", 6}, {"16CH", 16}, {"32CH", 32},
        {"FLT0", 0}, {"FLT ", -16}, {"M.K!", 0}, {"ABCD", 0}, {"99CH", 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(identifyChannelCount(reinterpret_cast<const uint8_t*>(c.signature)), c.count)
            << c.signature;
}

TEST(InitModulePlayer, RefusesUnsupportedChannelCounts) {
    for (const char* signature : {"32CH", "FLT0", "FLT ", "ABCD"}) {
        TestModule module;
        std::memcpy(module.signature, signature, 4);
        module.channelCount = 1;  // the builder's pattern size does not matter for a refusal
        addPattern(module);
        const std::vector<uint8_t> good = buildModule(TestModule{});
        ASSERT_TRUE(
            initModulePlayer(published, good.data(), good.size()));  // a good one published first
        const std::vector<uint8_t> image = buildModule(module);
        EXPECT_FALSE(initModulePlayer(published, image.data(), image.size())) << signature;
        EXPECT_EQ(activePlayer.load(), nullptr) << signature;
        EXPECT_EQ(loadModule(module).player, nullptr) << signature;
    }
}

TEST(InitModulePlayer, SetsStartStateAndCountsEveryOrderEntry) {
    TestModule module;
    module.orders.assign(128, 0);
    module.orders[1] = 1;
    module.orders[2] = 2;
    module.orders[127] = 9;
    module.songLength = 2;
    module.samples.push_back(constantSample(4, 1));
    const LoadedModule loaded = loadModule(module);
    ASSERT_NE(loaded.player, nullptr);
    const ModulePlayer& p = *loaded.player;
    EXPECT_EQ(p.channelCount, 4);
    EXPECT_EQ(p.songLength, 2);
    EXPECT_EQ(p.patternCount, 10);
    EXPECT_EQ(p.orderIndex.load(), 0);
    EXPECT_EQ(p.row.load(), 0);
    EXPECT_EQ(p.tick, 0);
    EXPECT_EQ(p.speed, 6);
    EXPECT_EQ(p.rowTicks, 6);
    EXPECT_EQ(p.samplesPerTick, 882);
    EXPECT_EQ(p.samplesToTick, 0);
    EXPECT_EQ(p.sampleRate, 44100u);
    EXPECT_EQ(p.pitchConstant, 0x500000u);
    EXPECT_EQ(p.randomSeed, 0u);
    EXPECT_EQ(p.orderTable, loaded.image.data() + 952);
    EXPECT_EQ(p.patternData, loaded.image.data() + 1084);
    EXPECT_EQ(p.sampleHeaders, loaded.image.data() + 20);
    const auto* sampleStart =
        reinterpret_cast<const int8_t*>(loaded.image.data() + 1084 + 10 * 4 * 256);
    EXPECT_EQ(p.instruments[0].data, sampleStart);
    EXPECT_EQ(p.instruments[0].data[0], 1);
    EXPECT_EQ(p.channels[0].sampleData, nullptr);
}

TEST(InitModulePlayer, DerivesLoopsFromHeaders) {
    const struct {
        int32_t lengthWords;
        uint16_t loopStart, loopLength;
        uint16_t endWords, loopWords;
    } cases[] = {
        {100, 0, 1, 100, 0},      // stored without a loop
        {100, 0, 0, 100, 0},      // loop length 0
        {100, 0, 100, 100, 100},  // loops as a whole
        {100, 60, 30, 90, 30},    // cut at its loop end
        {100, 120, 30, 90, 30},   // loop past the end: starts at word 60 and ends at word 90
        {0, 0, 1, 0, 0},          // empty
    };
    for (const auto& c : cases) {
        TestModule module;
        module.samples.push_back(constantSample(c.lengthWords, 0, c.loopStart, c.loopLength));
        module.samples.push_back(
            constantSample(200, 5));  // keeps a loop past the end inside the image
        const LoadedModule loaded = loadModule(module);
        ASSERT_NE(loaded.player, nullptr);
        const Instrument& instrument = loaded.player->instruments[0];
        EXPECT_EQ(instrument.endWords, c.endWords)
            << c.lengthWords << " " << c.loopStart << " " << c.loopLength;
        EXPECT_EQ(instrument.loopWords, c.loopWords)
            << c.lengthWords << " " << c.loopStart << " " << c.loopLength;
        // The second sample follows the first by its stored length, whatever the loop.
        EXPECT_EQ(loaded.player->instruments[1].data, instrument.data + 2 * c.lengthWords);
    }
}

TEST(InitModulePlayer, KeepsThirtyOneInstrumentsWhenMostAreEmpty) {
    TestModule module;
    module.samples.push_back(constantSample(8, 3));
    module.samples.push_back(constantSample(8, 4));
    const LoadedModule loaded = loadModule(module);
    ASSERT_NE(loaded.player, nullptr);
    const int8_t* end = reinterpret_cast<const int8_t*>(loaded.image.data() + loaded.image.size());
    for (int i = 2; i < instrumentCount; ++i) {
        EXPECT_EQ(loaded.player->instruments[i].data, end) << i;
        EXPECT_EQ(loaded.player->instruments[i].endWords, 0) << i;
    }
}

// An image in a buffer of exactly its size, so that AddressSanitizer sees any read past it.
struct ExactImage {
    std::unique_ptr<uint8_t[]> bytes;
    std::size_t size;
};

ExactImage exactCopy(const std::vector<uint8_t>& image, std::size_t size) {
    ExactImage copy{std::make_unique<uint8_t[]>(size), size};
    std::memcpy(copy.bytes.get(), image.data(), size);
    return copy;
}

TEST(InitModulePlayer, RefusesImagesTooShortForHeaderOrPatterns) {
    TestModule module;
    addPattern(module);
    module.samples.push_back(constantSample(16, 1));
    const std::vector<uint8_t> image = buildModule(module);
    const std::size_t patternsEnd = 1084 + 4 * 256;
    ASSERT_TRUE(initModulePlayer(published, image.data(),
                                 patternsEnd));  // samples missing entirely: still fine
    for (std::size_t size : {std::size_t{0}, std::size_t{1083}, patternsEnd - 1}) {
        const ExactImage copy = exactCopy(image, size ? size : 1);
        EXPECT_FALSE(initModulePlayer(published, copy.bytes.get(), size)) << size;
        EXPECT_EQ(activePlayer.load(), nullptr) << size;
    }
}

// Samples and loops reaching past the image are cut at its end; playing them with a note and a
// sample offset beyond the end stays inside the image.
TEST(InitModulePlayer, CutsSamplesAtTheImageEnd) {
    TestModule module;
    const int32_t p = addPattern(module);
    module.samples.push_back(rampSample(100, 0, 100));  // looped, 200 bytes, 150 of them present
    module.samples.push_back(
        rampSample(100, 120, 60));                // loop past its end, and not present at all
    setCell(module, p, 0, 0, 1, 428, 0x9, 0x01);  // offset 256: beyond the cut end
    setCell(module, p, 0, 1, 2, 113);
    setCell(module, p, 1, 2, 1, 113);
    const std::vector<uint8_t> full = buildModule(module);
    const std::size_t size = full.size() - 250;  // keeps 150 bytes of sample 1
    const ExactImage image = exactCopy(full, size);
    ModulePlayer player{};
    ASSERT_TRUE(fillModulePlayer(player, image.bytes.get(), size));
    EXPECT_EQ(player.instruments[0].endWords, 75);
    EXPECT_EQ(player.instruments[0].loopWords, 75);
    EXPECT_EQ(player.instruments[1].endWords, 0);
    EXPECT_EQ(player.instruments[1].loopWords, 0);

    std::vector<int16_t> out(2 * 44100);
    mixFrames(player, out.data(), 44100);
    EXPECT_EQ(player.channels[0].end, 150u);
    EXPECT_EQ(player.channels[1].end, 0u);
    EXPECT_EQ(player.channels[2].end, 150u);
    bool audible = false;
    for (int16_t v : out) audible |= v != 0;
    EXPECT_TRUE(audible);
}

// A loop that wraps modulo 65536 words may come out longer than the play end; it is cut to the
// end so the wrap lands inside the sample instead of running the position round 2^32.
TEST(InitModulePlayer, LimitsLoopToPlayEnd) {
    TestModule module;
    const int32_t p = addPattern(module);
    module.samples.push_back(rampSample(32, 100, 65500));  // loop end 64 (mod 65536): end 14 words
    module.samples.push_back(constantSample(64, 0));
    setCell(module, p, 0, 0, 1, 113);
    const LoadedModule loaded = loadModule(module);
    ASSERT_NE(loaded.player, nullptr);
    EXPECT_EQ(loaded.player->instruments[0].endWords, 14);
    EXPECT_EQ(loaded.player->instruments[0].loopWords, 14);
    std::vector<int16_t> out(2 * 4000);
    mixFrames(*loaded.player, out.data(), 4000);
    EXPECT_LE(loaded.player->channels[0].position, 28u);
}

TEST(InitModulePlayer, PlaysAtMostTheOrderTableWhenSongLengthExceedsIt) {
    TestModule module;
    module.orders.assign(128, 0);
    module.songLength = 200;
    const int32_t p = addPattern(module);
    setEffect(module, p, 0, 0, 0xF, 1);  // one tick per row
    setEffect(module, p, 0, 1, 0xD, 0);  // every order lasts one row
    const LoadedModule loaded = loadModule(module);
    ASSERT_NE(loaded.player, nullptr);
    EXPECT_EQ(loaded.player->songLength, 128);
    const std::vector<RowStart> starts = collectRowStarts(*loaded.player, 882 * 130);
    ASSERT_EQ(starts.size(), 130u);
    EXPECT_EQ(starts[127].order, 127);
    EXPECT_EQ(starts[128].order, 0);
}

}  // namespace
