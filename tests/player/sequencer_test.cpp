// Notes, instruments and effects, tick by tick, on one channel of tiny modules.
#include "player_harness.h"

#include <functional>
#include <set>

namespace {

// The channel values a trace can follow. volume is the stored level and may exceed 64 (sample 3
// keeps its 70), while mixVolume is the level after the limit and the tremolo. step is the advance
// per frame in 1/65536 of a sample, so 12249 moves 882 x 12249 / 65536 = 164 whole samples in a
// tick.
enum class Field { period, volume, mixVolume, step, position };

// Widens the field to int64_t so that one vector type serves signed and unsigned fields alike.
int64_t readField(const Channel& channel, Field field) {
    switch (field) {
        case Field::period:
            return channel.period;
        case Field::volume:
            return channel.volume;
        case Field::mixVolume:
            return channel.mixVolume;
        case Field::step:
            return channel.step;
        case Field::position:
            return channel.position;
    }
    // Reached only by a value outside the enum. With no default label the compiler can still warn
    // about an enumerator left out.
    return 0;
}

// Runs `ticks` ticks as the mixer does (each followed by its frames) and records one field of
// one channel right after each tick.
std::vector<int64_t> traceField(ModulePlayer& player, int32_t channel, Field field, int32_t ticks) {
    std::vector<int64_t> values;
    std::vector<int16_t> frames;
    for (int32_t i = 0; i < ticks; ++i) {
        // The value is read between the tick and its frames, so a position trace shows where the
        // tick starts to sound: a new note reads 0 and the tick after it 164.
        sequencerTick(player);
        values.push_back(readField(player.channels[channel], field));
        // The tick was run by hand, so its length is set by hand too, and the mix asks for exactly
        // that many frames. The length is read anew on each pass because a tempo effect may change
        // it.
        player.samplesToTick = player.samplesPerTick;
        frames.resize(2 * player.samplesPerTick);
        mixFrames(player, frames.data(), player.samplesPerTick);
    }
    return values;
}

// Samples: 1 a long one-shot at volume 64, 2 at volume 10, 3 at volume 70 (above the limit),
// 4 with finetune -1, 5 with finetune +7 in a byte whose high nibble is set.
TestModule effectModule() {
    TestModule module;
    addPattern(module);
    // 5000 samples leave room beyond the 4096 at which the sample offset case starts, and last
    // about 30 ticks at period 428.
    module.samples.push_back(constantSample(5000, 10));
    module.samples.push_back(constantSample(5000, 10));
    module.samples.back().volume = 10;
    module.samples.push_back(constantSample(5000, 10));
    module.samples.back().volume = 70;
    module.samples.push_back(constantSample(5000, 10));
    // Finetune is the low nibble taken as a signed number, so F means 15 - 16 = -1. Of the F7
    // below only the 7 counts.
    module.samples.back().finetune = 0x0F;
    module.samples.push_back(constantSample(5000, 10));
    module.samples.back().finetune = 0xF7;
    return module;
}

// One trace of channel 0 in a fresh effectModule: cells fills in the pattern, and the length of
// expected decides how many ticks are run.
struct EffectCase {
    const char* name;
    std::function<void(TestModule&)> cells;
    Field field;
    std::vector<int64_t> expected;  // ticks 0, 1, ... at speed 6 unless the case changes it
};

TEST(Sequencer, EffectsTickByTick) {
    // At 6 ticks a row, entries 0 to 5 belong to row 0, 6 to 11 to row 1 and so on. Slides skip
    // the first tick of a row, so a row makes five of them. Many traces end one entry into the
    // next row to show what is kept or restored there.
    const EffectCase cases[] = {
        {"arpeggio 037, restored by the next row",
         [](TestModule& m) { setCell(m, 0, 0, 0, 1, 428, 0x0, 0x37); },
         Field::period, {428, 359, 285, 428, 359, 285, 428, 428}},
        {"portamento up",
         [](TestModule& m) { setCell(m, 0, 0, 0, 1, 428, 0x1, 0x10); },
         Field::period, {428, 412, 396, 380, 364, 348, 348}},
        {"portamento down",
         [](TestModule& m) { setCell(m, 0, 0, 0, 1, 4000, 0x2, 0xFF); },
         Field::period, {4000, 4255, 4510, 4765, 5020, 5275}},
        {"tone portamento glides without a restart and stops on the target",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428);
             // The period falls by 8 from the second tick of this row: 420, 412, 404, and then 396
             // would pass the target, so it is held at 400.
             setCell(m, 0, 1, 0, 0, 400, 0x3, 0x08);
             setCell(m, 0, 2, 0, 0, 0, 0x3, 0x00);  // speed from memory, target kept
         },
         Field::period, {428, 428, 428, 428, 428, 428, 428, 420, 412, 404, 400, 400, 400}},
        {"tone portamento + volume slide",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 300);
             // With no new note the target equals the present period, so this row only stores the
             // speed. Row 2 then takes five steps of 20 from 300 to 200; its own parameter 04 is
             // the volume slide and leaves the speed alone.
             setCell(m, 0, 1, 0, 0, 0, 0x3, 0x14);  // speed 20 into memory; target is the note
             setCell(m, 0, 2, 0, 0, 200, 0x5, 0x04);
         },
         Field::period, {300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300,
                         300, 280, 260, 240, 220, 200}},
        {"square vibrato depth 15: divisor offsets 29 and -31, cleared by the next row",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0xE, 0x42);
             // Speed 8, depth 15. Phases 0 to 24 give 255 x 15 >> 7 = 29 and phases 32 and 40 give
             // -257 x 15 >> 7 = -31, so the step is computed for a period of 457 or 397 instead of
             // 428.
             setCell(m, 0, 1, 0, 0, 0, 0x4, 0x8F);
         },
         Field::step, {12249, 12249, 12249, 12249, 12249, 12249, 11472, 11472, 11472, 11472, 13206, 13206, 12249}},
        {"vibrato + volume slide keeps the vibrato's memory",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0xE, 0x42);
             setCell(m, 0, 1, 0, 0, 0, 0x4, 0x8F);
             // The phase goes on from the previous row and wraps at 64: 40, 48 and 56 lie in the
             // negative half of the square, while 64, 72 and 80 count as 0, 8 and 16 in the
             // positive half.
             setCell(m, 0, 2, 0, 0, 0, 0x6, 0x01);  // phase 40 on tick 0, then 48 to 80
         },
         Field::step, {12249, 12249, 12249, 12249, 12249, 12249, 11472, 11472, 11472, 11472, 13206, 13206,
                       13206, 13206, 13206, 11472, 11472, 11472}},
        {"tremolo sine speed 4 depth 8 at volume 32",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0xC, 32);
             // The phase grows by 4 a tick and the offset is the oscillator value / 64. At phase 8
             // that is 180 x 8 / 64 = 22, giving 32 + 22 = 54. The next row is back at 32.
             setCell(m, 0, 1, 0, 0, 0, 0x7, 0x48);
         },
         Field::mixVolume, {32, 32, 32, 32, 32, 32, 32, 44, 54, 61, 63, 61, 32}},
        {"volume slide A0F down to 0",
         [](TestModule& m) { setCell(m, 0, 0, 0, 1, 428, 0xA, 0x0F); },
         Field::volume, {64, 49, 34, 19, 4, 0}},
        {"volume slide AF0 up to 64",
         [](TestModule& m) { setCell(m, 0, 0, 0, 2, 428, 0xA, 0xF0); },
         Field::volume, {10, 25, 40, 55, 64, 64}},
        {"volume slide A1F ignores the low nibble",
         [](TestModule& m) { setCell(m, 0, 0, 0, 2, 428, 0xA, 0x1F); },
         Field::volume, {10, 11, 12, 13, 14, 15}},
        {"default volume 70 stays in volume until a slide lands on 64",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 3, 428);
             // The limit applies to the result of the slide, so 70 + 1 = 71 becomes 64 and the
             // volume drops although the slide goes up.
             setCell(m, 0, 1, 0, 0, 0, 0xA, 0x10);
         },
         Field::volume, {70, 70, 70, 70, 70, 70, 70, 64}},
        {"default volume 70 sounds at 64",
         [](TestModule& m) { setCell(m, 0, 0, 0, 3, 428); },
         Field::mixVolume, {64}},
        {"set volume at most 64",
         [](TestModule& m) {
             // The parameter is hexadecimal: 0x50 is 80 and is held at 64, 0x20 is 32.
             setCell(m, 0, 0, 0, 1, 428, 0xC, 0x50);
             setCell(m, 0, 1, 0, 0, 0, 0xC, 0x20);
         },
         Field::volume, {64, 64, 64, 64, 64, 64, 32}},
        {"fine portamento up and down act once",
         [](TestModule& m) {
             // The low nibble is applied on the first tick alone: 428 - 3 = 425, then 425 + 7 =
             // 432 in the next row.
             setCell(m, 0, 0, 0, 1, 428, 0xE, 0x13);
             setCell(m, 0, 1, 0, 0, 0, 0xE, 0x27);
         },
         Field::period, {425, 425, 425, 425, 425, 425, 432, 432}},
        {"fine volume up to 64 and down to 0",
         [](TestModule& m) {
             // Both ends of the range are crossed: 70 + 1 is held at 64, and 5 - 8 is held at 0.
             setCell(m, 0, 0, 0, 3, 428, 0xE, 0xA1);
             setCell(m, 0, 1, 0, 0, 0, 0xC, 5);
             setCell(m, 0, 2, 0, 0, 0, 0xE, 0xB8);
         },
         Field::volume, {64, 64, 64, 64, 64, 64, 5, 5, 5, 5, 5, 5, 0}},
        {"note cut EC4",
         [](TestModule& m) { setCell(m, 0, 0, 0, 1, 428, 0xE, 0xC4); },
         Field::volume, {64, 64, 64, 64, 0, 0}},
        {"note cut EC0 on tick 0",
         [](TestModule& m) { setCell(m, 0, 0, 0, 1, 428, 0xE, 0xC0); },
         Field::mixVolume, {0, 0}},
        {"note delay ED3 starts the note on tick 3",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 300);
             // Entry 9 is tick 3 of row 1. Until then the old note keeps its period of 300.
             setCell(m, 0, 1, 0, 0, 428, 0xE, 0xD3);
         },
         Field::period, {300, 300, 300, 300, 300, 300, 300, 300, 300, 428, 428}},
        {"note delay ED0 without a note restarts the previous note on tick 0",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 300);
             // Period 300 moves about 235 samples a tick, so without the restart the last entry
             // would be 1411 and not 0.
             setCell(m, 0, 1, 0, 0, 0, 0xE, 0xD0);
         },
         Field::position, {0, 235, 470, 705, 940, 1175, 0}},
        {"note delay ED3 holds the note and its play position until tick 3",
         [](TestModule& m) { setCell(m, 0, 0, 0, 1, 428, 0xE, 0xD3); },
         Field::position, {0, 0, 0, 0, 164, 329}},
        {"pattern delay EE2: arpeggio runs through all 18 ticks",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0x0, 0x37);
             // The delay sits in channel 1 because a cell holds a single effect, yet it lengthens
             // the row for channel 0 too: 6 x (2 + 1) = 18 ticks.
             setEffect(m, 0, 0, 1, 0xE, 0xE2);
         },
         Field::period, {428, 359, 285, 428, 359, 285, 428, 359, 285, 428, 359, 285, 428, 359, 285, 428, 359,
                         285, 428}},
        {"pattern delay EE2: note delay ED9 starts the note on tick 9",
         [](TestModule& m) {
             // Tick 9 exists only because the row is stretched. The period reads 0 before it, as
             // no note has started on this channel yet.
             setCell(m, 0, 0, 0, 1, 428, 0xE, 0xD9);
             setEffect(m, 0, 0, 1, 0xE, 0xE2);
         },
         Field::period, {0, 0, 0, 0, 0, 0, 0, 0, 0, 428}},
        {"pattern delay EE2: note cut ECC cuts on tick 12",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0xE, 0xCC);
             setEffect(m, 0, 0, 1, 0xE, 0xE2);
         },
         Field::volume, {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 0, 0}},
        {"retrigger E93",
         [](TestModule& m) { setCell(m, 0, 0, 0, 1, 428, 0xE, 0x93); },
         Field::position, {0, 164, 329, 0, 164, 329}},
        {"retrigger E93 on a row without a note does not restart on its first tick",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428);
             // Entry 6 is tick 0 of this row and reads 989, so play ran on; the restart comes at
             // entry 9, on tick 3.
             setCell(m, 0, 1, 0, 0, 0, 0xE, 0x93);
         },
         Field::position, {0, 164, 329, 494, 659, 824, 989, 1153, 1318, 0}},
        {"retrigger E90 never fires",
         [](TestModule& m) { setCell(m, 0, 0, 0, 1, 428, 0xE, 0x90); },
         Field::position, {0, 164, 329, 494, 659, 824}},
        {"sample offset: memory on note rows only",
         [](TestModule& m) {
             setEffect(m, 0, 0, 1, 0xF, 1);  // one tick per row
             // The parameter counts blocks of 256 samples: 0x10 x 256 = 4096. Row 1 repeats that
             // from memory. Row 2 has no note, so play just runs on and its 0x20 is not
             // remembered, or row 3 would start at 8192.
             setCell(m, 0, 0, 0, 1, 428, 0x9, 0x10);
             setCell(m, 0, 1, 0, 0, 428, 0x9, 0x00);
             setCell(m, 0, 2, 0, 0, 0, 0x9, 0x20);
             setCell(m, 0, 3, 0, 0, 428, 0x9, 0x00);
         },
         Field::position, {4096, 4096, 4261, 4096}},
        {"finetune from the sample header, high nibble ignored, and from E5x",
         [](TestModule& m) {
             setEffect(m, 0, 0, 1, 0xF, 1);
             // Finetune -1 raises the period to 431 and +7 lowers it to 406. E58 is the signed
             // nibble 8, or -8, and gives 453. Naming instrument 1 in row 3 brings back a finetune
             // of 0 and with it 428.
             setCell(m, 0, 0, 0, 4, 428);
             setCell(m, 0, 1, 0, 5, 428);
             setCell(m, 0, 2, 0, 0, 428, 0xE, 0x58);
             setCell(m, 0, 3, 0, 1, 428);
         },
         Field::period, {431, 406, 453, 428}},
        {"instrument numbers above 31 count as 1",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 2, 428);
             // 0x25 is 37, so the volume becomes sample 1's 64. The cell has no note, but an
             // instrument number alone sets the volume.
             setCell(m, 0, 1, 0, 0x25, 0);
         },
         Field::volume, {10, 10, 10, 10, 10, 10, 64}},
    };
    for (const EffectCase& c : cases) {
        // A new module and player for each case, since effect memory, oscillator phases and speed
        // would otherwise carry over into the next one.
        TestModule module = effectModule();
        c.cells(module);
        LoadedModule loaded = loadModule(module);
        ASSERT_NE(loaded.player, nullptr) << c.name;
        const std::vector<int64_t> actual =
            traceField(*loaded.player, 0, c.field, static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(actual, c.expected) << c.name;
    }
}

TEST(Sequencer, ToneportamentoAndInstrumentChangesKeepThePlayPosition) {
    TestModule module = effectModule();
    setCell(module, 0, 0, 0, 1, 428);
    setCell(module, 0, 1, 0, 0, 300, 0x3, 0x10);
    // An instrument without a note: the sample and its volume change while the play position runs
    // on.
    setCell(module, 0, 2, 0, 2, 0);
    LoadedModule loaded = loadModule(module);
    ASSERT_NE(loaded.player, nullptr);
    // Thirteen ticks end on the first tick of row 2, so entry 6 shows row 1 beginning and entry 12
    // shows the instrument change.
    const std::vector<int64_t> positions = traceField(*loaded.player, 0, Field::position, 13);
    EXPECT_EQ(positions[6], 989);  // 6 x 882 frames at step 12249: no restart on row 1
    EXPECT_GT(positions[12], positions[6]);
    EXPECT_EQ(loaded.player->channels[0].volume, 10);  // sample 2's volume, under the same position
    // Instrument numbers in cells start at 1 and the array at 0, so instrument 2 is
    // instruments[1].
    EXPECT_EQ(loaded.player->channels[0].sampleData, loaded.player->instruments[1].data);
}

TEST(Sequencer, NewNotesResetOscillatorPhasesOnlyForWaveformsUpTo3) {
    for (int waveform : {0, 1, 2, 3, 4, 7}) {
        TestModule module = effectModule();
        // E4x selects the vibrato waveform. With 4 or 7 the phase must survive the new note in row
        // 2; with 0 to 3 it must return to 0.
        setCell(module, 0, 0, 0, 1, 428, 0xE, 0x40 | waveform);
        setCell(module, 0, 1, 0, 0, 0, 0x4, 0x31);  // phase +3 on ticks 1 to 5: 15
        setCell(module, 0, 2, 0, 0, 428);
        LoadedModule loaded = loadModule(module);
        ASSERT_NE(loaded.player, nullptr);
        // Twelve ticks play rows 0 and 1 to their end. The second call goes on with the same
        // player and runs only the first tick of row 2, where the note is.
        traceField(*loaded.player, 0, Field::step, 12);
        EXPECT_EQ(loaded.player->channels[0].vibrato.phase, 15) << waveform;
        traceField(*loaded.player, 0, Field::step, 1);
        EXPECT_EQ(loaded.player->channels[0].vibrato.phase, waveform <= 3 ? 0 : 15) << waveform;
    }
}

// Portamento down held for hours: 2FF on every row at 31 ticks a row. The period stops at
// maxPeriod, and there every vibrato offset still leaves a step of 1.
TEST(Sequencer, PortamentoDownStopsAtTheLongestPeriod) {
    TestModule module = effectModule();
    // The note in order 0, then 11 x 64 rows x 30 slides of 255 take the period past the bound.
    module.orders = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2};
    addPattern(module);
    addPattern(module);
    // The speed goes in channel 1 because channel 0 needs its effect for the slide. With 31 ticks
    // a row slides 30 times.
    setEffect(module, 0, 0, 1, 0xF, 0x1F);
    setCell(module, 0, 0, 0, 1, 428, 0x2, 0xFF);
    for (int32_t row = 1; row < 64; ++row) setEffect(module, 0, row, 0, 0x2, 0xFF);
    for (int32_t row = 0; row < 64; ++row) setEffect(module, 1, row, 0, 0x2, 0xFF);
    setEffect(module, 2, 0, 0, 0xE, 0x42);  // square: offsets +29 and -31
    for (int32_t row = 1; row < 64; ++row) setEffect(module, 2, row, 0, 0x4, 0x8F);
    LoadedModule loaded = loadModule(module);
    ASSERT_NE(loaded.player, nullptr);
    ModulePlayer& player = *loaded.player;
    const Channel& channel = player.channels[0];
    std::set<int32_t> vibratoOffsets;
    // Ticks alone are enough here, as no frames are needed for the period to move. The checks
    // after each tick would catch a period that wrapped below zero or passed the bound even for a
    // moment.
    while (player.orderIndex.load() < 12) {
        sequencerTick(player);
        ASSERT_GE(channel.period, 0);
        ASSERT_LE(channel.period, maxPeriod);
    }
    EXPECT_EQ(channel.period, maxPeriod);
    // Order 12 has no slides, so only the vibrato can change the step. It is the last order, and
    // the loop ends when the song wraps to order 0.
    while (player.orderIndex.load() == 12) {
        sequencerTick(player);
        ASSERT_EQ(channel.period, maxPeriod);
        ASSERT_EQ(channel.step, 1u) << "vibrato " << channel.vibrato.value;
        vibratoOffsets.insert(channel.vibrato.value >> 7);
    }
    // Proves that the step was checked at both extremes of the square wave and, from row 0,
    // without vibrato.
    EXPECT_EQ(vibratoOffsets, (std::set<int32_t>{-31, 0, 29}));
}

// The value is the waveform at phase modulo 64, times the depth: sine at phase 80 equals phase 16.
// The ramp falls by 8 a phase, from 255 at 32 through -1 at 0 to -249 at 31. The low half of the
// square is -257, hence -3855 at depth 15. Waveforms 4 and 7 give 0.
TEST(EvaluateOscillator, Waveforms) {
    const struct {
        uint8_t waveform, phase, depth;
        int32_t value;
    } cases[] = {
        {0, 0, 1, 0},    {0, 8, 1, 180},     {0, 16, 2, 510}, {0, 48, 1, -255}, {0, 80, 1, 255},
        {1, 32, 1, 255}, {1, 63, 1, 7},      {1, 0, 1, -1},   {1, 31, 1, -249}, {2, 0, 15, 3825},
        {2, 31, 1, 255}, {2, 32, 15, -3855}, {4, 16, 15, 0},  {7, 16, 15, 0},
    };
    for (const auto& c : cases) {
        // The old value 12345 makes sure that an expected 0 was really written. Evaluating must
        // also leave the phase where it is; advancing it is a separate step.
        Oscillator oscillator{12345, c.waveform, c.phase, 9, c.depth};
        uint32_t seed = 77;
        evaluateOscillator(oscillator, seed);
        EXPECT_EQ(oscillator.value, c.value) << int(c.waveform) << " " << int(c.phase);
        EXPECT_EQ(oscillator.phase, c.phase);
        EXPECT_EQ(seed, 77u);  // only the random waveform draws
    }
}

// The value comes from the seed before it moves on: bits 20 to 28, less 255, times the depth.
// 0x00500000 has 5 there, giving (5 - 255) x 3 = -750. The next seed is seed x 65 + 17, cut to 29
// bits.
TEST(EvaluateOscillator, RandomWaveformDrawsFromTheSharedSeed) {
    const struct {
        uint32_t seed;
        int32_t value;
        uint32_t nextSeed;
    } cases[] = {
        {0, -255 * 3, 17},
        {0x1FFFFFFF, 256 * 3, 0x1FFFFFD0},
        {0x00500000, (5 - 255) * 3, (0x00500000u * 65 + 17) & 0x1FFFFFFF},
    };
    for (const auto& c : cases) {
        Oscillator oscillator{0, 3, 40, 1, 3};
        // A copy, because evaluateOscillator writes the next seed back through its argument.
        uint32_t seed = c.seed;
        evaluateOscillator(oscillator, seed);
        EXPECT_EQ(oscillator.value, c.value) << c.seed;
        EXPECT_EQ(seed, c.nextSeed) << c.seed;
        EXPECT_EQ(oscillator.phase, 40);
    }
}

}  // namespace
