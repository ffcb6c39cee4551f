// The mixer's numbers, its sample-end and loop handling, and its independence from how the
// output is split into calls.
#include "player_harness.h"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// One channel of a test mix: `byte` is the constant sample value and `volume` goes into the sample
// header, so a voice contributes byte x volume before panning. 127 at volume 64 gives 8128 and
// -128 gives -8192, the two extremes.
struct Voice {
    int32_t channel;
    int8_t byte;
    uint8_t volume;
};

// Every listed channel plays a constant sample of `byte` at `volume` from row 0.
LoadedModule loadVoices(const char* signature, int32_t channelCount,
                        const std::vector<Voice>& voices, bool withNote = true) {
    TestModule module;
    std::memcpy(module.signature, signature, 4);
    module.channelCount = channelCount;
    // The pattern is sized from `channelCount`, so the count has to be set first: 64 rows x 4
    // channels x 4 bytes is 1024 bytes, and 8 channels need 2048.
    addPattern(module);
    for (std::size_t i = 0; i < voices.size(); ++i) {
        // Each voice gets a sample of its own, so that bytes and volumes can differ per channel.
        // The loop covers all 128 bytes, which keeps the level constant for as long as a test
        // renders.
        module.samples.push_back(constantSample(64, voices[i].byte, 0, 64));
        module.samples.back().volume = voices[i].volume;
        // Cells count samples from 1, hence the + 1. Two voices on the same channel would write
        // the same cell, and the later one would win.
        setCell(module, 0, 0, voices[i].channel, static_cast<int32_t>(i) + 1, withNote ? 428 : 0);
    }
    return loadModule(module);
}

// Renders 8 frames (enough for every path of the mixer's output stage) of a constant mix and
// returns the first; the others must equal it.
std::pair<int16_t, int16_t> firstFrame(ModulePlayer& player) {
    int16_t out[16];
    // 0x5555 is 21845, a value that no row of the pan table expects, so output left unwritten
    // cannot pass for a correct mix.
    std::fill(std::begin(out), std::end(out), int16_t{0x5555});
    mixFrames(player, out, 8);
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(out[2 * i], out[0]) << "frame " << i;
        EXPECT_EQ(out[2 * i + 1], out[1]) << "frame " << i;
    }
    return {out[0], out[1]};
}

// With 4 channels the near side has weight 65536 and the far side 21845, and the sum is divided by
// 65536, rounding toward zero. A voice of 8128 on channel 0 gives 8128 on the left and 8128 x
// 21845 / 65536 = 2709 on the right. Three channels use the weights of four, so the left gets 8128
// x (65536 + 2 x 21845) / 65536 = 13546.
TEST(Mixer, PanWeightsAndRounding) {
    const struct {
        const char* name;
        const char* signature;
        int32_t channels;
        std::vector<Voice> voices;
        int16_t left, right;
    } cases[] = {
        {"channel 0 leans left", "M.K.", 4, {{0, 127, 64}}, 8128, 2709},
        {"channel 1 leans right", "M.K.", 4, {{1, -128, 64}}, -2730, -8192},
        {"channel 2 leans right", "M.K.", 4, {{2, 127, 64}}, 2709, 8128},
        {"channel 3 leans left", "M.K.", 4, {{3, -128, 64}}, -8192, -2730},
        {"sum -65535 rounds to 0, not -1", "M.K.", 4, {{1, -3, 1}}, 0, -3},
        {"sum -65536 gives -1", "M.K.", 4, {{0, -1, 1}}, -1, 0},
        {"four channels at the top",
         "M.K.",
         4,
         {{0, 127, 64}, {1, 127, 64}, {2, 127, 64}, {3, 127, 64}},
         21674,
         21674},
        {"four channels at the bottom",
         "M.K.",
         4,
         {{0, -128, 64}, {1, -128, 64}, {2, -128, 64}, {3, -128, 64}},
         -21845,
         -21845},
        {"8 channels: channel 4 leans left at half weight", "8CHN", 8, {{4, 127, 64}}, 4064, 1354},
        {"3 channels weighted as 2 per side",
         "3CHN",
         3,
         {{0, 127, 64}, {1, 127, 64}, {2, 127, 64}},
         13546,
         18965},
        {"3 channels at the bottom",
         "3CHN",
         3,
         {{0, -128, 64}, {1, -128, 64}, {2, -128, 64}},
         -13653,
         -19114},
        {"one channel alone is silent", "1CHN", 1, {{0, 127, 64}}, 0, 0},
        {"mix volume 0 is silent", "M.K.", 4, {{0, 127, 0}}, 0, 0},
    };
    for (const auto& c : cases) {
        const LoadedModule loaded = loadVoices(c.signature, c.channels, c.voices);
        ASSERT_NE(loaded.player, nullptr) << c.name;
        EXPECT_EQ(firstFrame(*loaded.player), std::make_pair(c.left, c.right)) << c.name;
    }
}

// With every channel at full scale, no channel count wraps the sums or the 16-bit output.
TEST(Mixer, OddChannelCountsStayInRange) {
    // The upper limit matches the 31 sample headers that buildModule writes, since loadVoices uses
    // one sample for each channel.
    for (int32_t count = 3; count <= 31; count += 2) {
        char signature[5];
        std::snprintf(signature, sizeof signature, "%02dCH", count);
        for (int8_t byte : {int8_t{127}, int8_t{-128}}) {
            std::vector<Voice> voices;
            for (int32_t j = 0; j < count; ++j) voices.push_back({j, byte, 64});
            const LoadedModule loaded = loadVoices(signature, count, voices);
            ASSERT_NE(loaded.player, nullptr) << count;
            const auto [left, right] = firstFrame(*loaded.player);
            if (byte > 0) {
                EXPECT_GT(left, 8000) << count;
                EXPECT_GT(right, 8000) << count;
            } else {
                EXPECT_LT(left, -8000) << count;
                EXPECT_LT(right, -8000) << count;
            }
            // 21845 is the size of the four-channel full-scale sum at -128, so odd counts may not
            // get louder than that. The lower bounds of 8000 above catch a sum that wrapped to the
            // other sign or collapsed.
            EXPECT_LE(std::abs(left), 21845) << count;
            EXPECT_LE(std::abs(right), 21845) << count;
        }
    }
}

// A channel without a period has a step of 0 and adds nothing: holding one sample value would
// only add a constant offset, with a click where it starts.
TEST(Mixer, ChannelWithoutPeriodIsSilent) {
    const LoadedModule loaded = loadVoices("M.K.", 4, {{0, 100, 32}}, false);
    ASSERT_NE(loaded.player, nullptr);
    // The buffer starts out nonzero, so the zeros checked below must have been written by the
    // mixer. At 882 frames a tick, 2000 frames also run into the third tick.
    std::vector<int16_t> out(2 * 2000, 0x5555);
    mixFrames(*loaded.player, out.data(), 2000);
    for (int i = 0; i < 2 * 2000; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(loaded.player->channels[0].position, 0u);
}

// Portamento up below 0 leaves the period at 0: from the next tick on the channel is silent,
// not held at its last sample value.
TEST(Mixer, PortamentoUpBelowZeroSilencesTheChannel) {
    TestModule module;
    addPattern(module);
    module.samples.push_back(constantSample(64, 100, 0, 64));
    // Period 113 less the parameter 255 would be -142, so a single slide is enough to hit the
    // floor. The slide is not applied on tick 0, which is why the first 882 frames still sound.
    setCell(module, 0, 0, 0, 1, 113, 0x1, 0xFF);
    const LoadedModule loaded = loadModule(module);
    ASSERT_NE(loaded.player, nullptr);
    std::vector<int16_t> out(2 * 4 * 882);
    mixFrames(*loaded.player, out.data(), 4 * 882);
    for (int i = 0; i < 4 * 882; ++i) {
        const bool firstTick = i < 882;
        // 100 x 64 = 6400 on the near side, and 6400 x 21845 / 65536 = 2133 on the far side.
        ASSERT_EQ(out[2 * i], firstTick ? 6400 : 0) << i;
        ASSERT_EQ(out[2 * i + 1], firstTick ? 2133 : 0) << i;
    }
    EXPECT_EQ(loaded.player->channels[0].period, 0);
}

// The step is less than one byte a frame, so the position lands exactly on 776 and must stay
// there. A mixer that kept advancing a finished channel would pass the silence check but fail the
// one on the position.
TEST(Mixer, OneShotSampleStopsAtItsEnd) {
    TestModule module;
    addPattern(module);
    module.samples.push_back(constantSample(388, 50));  // 776 bytes, no loop
    setCell(module, 0, 0, 0, 1, 428, 0xF, 0x1F);        // 31 ticks: nothing restarts it
    const LoadedModule loaded = loadModule(module);
    ASSERT_NE(loaded.player, nullptr);
    std::vector<int16_t> out(2 * 8000);
    mixFrames(*loaded.player, out.data(), 8000);
    // At step 12249 the position reaches 776 on frame ceil(776 x 65536 / 12249) = 4152.
    for (int i = 0; i < 8000; ++i) ASSERT_EQ(out[2 * i], i < 4152 ? 50 * 64 : 0) << i;
    EXPECT_EQ(loaded.player->channels[0].position, 776u);
}

// The offset of 256 lies two loop lengths past the start, so one subtraction of 128 is not enough:
// 256 becomes 128, which is still the end, and then 0. The output must therefore begin at byte 0
// of the ramp.
TEST(Mixer, OffsetPastALoopIsWrappedBeforeTheFirstRead) {
    TestModule module;
    addPattern(module);
    module.samples.push_back(rampSample(64, 0, 64));  // end 128, loop 128; byte n is n
    setCell(module, 0, 0, 0, 1, 214, 0x9, 0x01);      // offset 256; step 24499, 0.37 bytes a frame
    const LoadedModule loaded = loadModule(module);
    ASSERT_NE(loaded.player, nullptr);
    std::vector<int16_t> out(2 * 1000);
    mixFrames(*loaded.player, out.data(), 1000);
    for (int i = 0; i < 1000; ++i) {
        // The whole-byte part of the 16.16 position, wrapped to the loop. Frame 3 gives 73497 >>
        // 16 = 1, so it expects 64. By frame 999 the unwrapped byte is 373, so the loop has also
        // wrapped twice during play.
        const int64_t byte = (static_cast<int64_t>(i) * 24499 >> 16) % 128;
        ASSERT_EQ(out[2 * i], byte * 64) << i;
    }
}

// A module that exercises every effect, loops, offsets past the end, zero steps and tempo
// changes, with cells drawn from a fixed seed.
TestModule busyModule(uint32_t seed) {
    TestModule module;
    module.orders = {0, 1, 2, 1};
    std::mt19937 random(seed);
    module.samples.push_back(rampSample(64, 0, 64));
    module.samples.push_back(constantSample(388, -77));
    module.samples.push_back(rampSample(100, 120, 30));  // loop past its end
    module.samples.push_back(rampSample(300, 10, 1));    // loop of one word
    module.samples.push_back(rampSample(20));
    // Above the full volume of 64, so the player has to cope with an out-of-range header value.
    module.samples.back().volume = 70;
    for (int p = 0; p < 3; ++p) {
        addPattern(module);
        for (int row = 0; row < 64; ++row)
            for (int c = 0; c < 4; ++c) {
                if (random() % 3 == 0) continue;
                // 0x21 is 33, beyond the 31 samples a module can hold. The other draws give 0 to
                // 5, where 0 names no sample and 1 to 5 are the samples above.
                const int32_t instrument = random() % 8 == 0 ? 0x21 : random() % 6;
                const int32_t period = random() % 4 == 0 ? 0 : 100 + random() % 900;
                int32_t effect = random() % 16;
                int32_t param = random() % 256;
                // Jump targets stay within the four orders, and breaks land on rows 0 to 3.
                if (effect == 0xB || effect == 0xD) param %= 4;
                // Parameters below 32 set the speed and are folded into 1 to 8, so 0 never occurs
                // and rows stay short: 31 becomes 1 + 7 = 8. Values from 32 up are tempos and stay
                // as drawn.
                if (effect == 0xF && param < 32) param = 1 + param % 8;
                setCell(module, p, row, c, instrument, period, effect, param);
            }
    }
    return module;
}

// The mixing rules applied one frame at a time, as plainly as they read.
void renderPlainly(ModulePlayer& player, int16_t* out, int32_t frameCount) {
    // The modules rendered here have 4 channels, so `half` is 2 and the weights are 65536 and
    // 21845.
    const int32_t half = player.channelCount / 2;
    const int32_t nearWeight = 0x20000 / half, farWeight = 0xAAAA / half;
    for (int32_t i = 0; i < frameCount; ++i) {
        if (player.samplesToTick == 0) {
            // The tick runs before the frame is mixed, and `samplesPerTick` is read after it, so a
            // tempo change already sets the length of the tick that reads it. This frame counts as
            // the first of the tick: with 882 frames, 881 remain.
            sequencerTick(player);
            player.samplesToTick = player.samplesPerTick - 1;
        } else {
            player.samplesToTick -= 1;
        }
        // 32 bits are enough for four channels: at -128 and volume 64 a side reaches -16384 x
        // 87381 = -1431650304.
        int32_t left = 0, right = 0;
        for (int32_t j = 0; j < player.channelCount; ++j) {
            Channel& ch = player.channels[j];
            if (ch.sampleData == nullptr) continue;
            // This check has to come before the wrap below, which would never end with a loop
            // length of 0. A finished one-shot also skips the advance, so its position stays put.
            if (ch.loopLength == 0 && ch.position >= ch.end) continue;
            while (ch.position >= ch.end) ch.position -= ch.loopLength;
            const int32_t s = ch.sampleData[ch.position] * ch.mixVolume;
            const bool leansLeft = j % 4 == 0 || j % 4 == 3;
            left += s * (leansLeft ? nearWeight : farWeight);
            right += s * (leansLeft ? farWeight : nearWeight);
            // The advance follows the read, so a new note's first byte is heard. At step 12249 the
            // sixth addition makes 73494, which moves one byte on and leaves a fraction of 7958.
            ch.fraction += ch.step;
            if (ch.fraction > 65535) {
                ch.position += ch.fraction >> 16;
                ch.fraction &= 65535;
            }
        }
        // Division rounds toward zero where a right shift would round down: -65535 gives 0, not
        // -1.
        out[2 * i] = static_cast<int16_t>(left / 65536);
        out[2 * i + 1] = static_cast<int16_t>(right / 65536);
    }
}

TEST(Mixer, MatchesFrameByFrameRulesOnABusyModule) {
    const int32_t frames = 30 * 44100;
    for (uint32_t seed : {1u, 2u, 3u}) {
        const TestModule module = busyModule(seed);
        LoadedModule plain = loadModule(module);
        ASSERT_NE(plain.player, nullptr);
        std::vector<int16_t> expected(2 * frames);
        renderPlainly(*plain.player, expected.data(), frames);

        // Rendering changes the player's state, so the second pass needs a freshly loaded player
        // to start from the same row and positions.
        LoadedModule fast = loadModule(module);
        ASSERT_NE(fast.player, nullptr);
        std::vector<int16_t> actual(2 * frames);
        mixFrames(*fast.player, actual.data(), frames);
        int32_t firstDifference = -1;
        for (int32_t i = 0; i < 2 * frames && firstDifference < 0; ++i)
            if (actual[i] != expected[i]) firstDifference = i / 2;
        EXPECT_EQ(firstDifference, -1) << "seed " << seed;
        // Counted over both sides, so the bound of `frames` / 2 is a quarter of all values.
        // Without it, two silent renderings would count as a match.
        int32_t nonzero = 0;
        for (int16_t v : actual) nonzero += v != 0;
        EXPECT_GT(nonzero, frames / 2) << "seed " << seed;  // the module really plays
    }
}

TEST(Mixer, OutputDoesNotDependOnHowCallsSplitIt) {
    const int32_t frames = 20 * 44100;
    const TestModule module = busyModule(7);
    LoadedModule whole = loadModule(module);
    ASSERT_NE(whole.player, nullptr);
    std::vector<int16_t> expected(2 * frames);
    mixFrames(*whole.player, expected.data(), frames);

    std::mt19937 random(99);
    // The limits run from one frame per call, through one tick at 882 frames, to calls that span
    // several ticks.
    for (int32_t maxChunk : {1, 7, 882, 5000}) {
        LoadedModule split = loadModule(module);
        ASSERT_NE(split.player, nullptr);
        // The extra frame at the end is a guard. It also keeps the index 2 * `done` valid, and the
        // fill value marks what has not been written yet.
        std::vector<int16_t> actual(2 * frames + 2, 0x2222);
        int32_t done = 0;
        while (done < frames) {
            const int32_t chunk = std::min<int32_t>(frames - done, 1 + random() % maxChunk);
            mixFrames(*split.player, actual.data() + 2 * done, 0);  // writes nothing
            mixFrames(*split.player, actual.data() + 2 * done, -5);
            ASSERT_EQ(actual[2 * done], 0x2222);
            mixFrames(*split.player, actual.data() + 2 * done, chunk);
            done += chunk;
        }
        EXPECT_EQ(actual[2 * frames], 0x2222);  // nothing written past the frames asked for
        // The guard frame is dropped, since vectors of different lengths never compare equal.
        actual.resize(2 * frames);
        EXPECT_TRUE(actual == expected) << "chunks up to " << maxChunk;
    }
}

}  // namespace
