// What each effect does to the sound. Every case is a tiny module played through mixFrames and
// compared, frame for frame, with a rendering worked out here from the effect's rules: the
// period (with the vibrato's offset) and the volume (with the tremolo's) that each tick should
// sound, played over samples of known content. Nothing of the player is used to work them out.
#include "player_harness.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <numeric>
#include <string>

namespace {

// ---- The rules' numbers, from their formulas ----

constexpr uint32_t pitchConstant = 0x500000;  // step = pitchConstant / period, in 16.16
// The same value as tempoTickFrames(125). It applies to cases whose Expected leaves tickFrames
// empty.
constexpr int32_t startTickFrames = 882;      // 44100 x 125 / 125 / 50

// Frames of a tick at tempo x (32 to 255).
int32_t tempoTickFrames(uint32_t x) { return static_cast<int32_t>(44100u * 125u / x / 50u); }

// Period multipliers of k semitones up, 16.16: close to 2^(-k/12) but not all rounded from it.
constexpr uint32_t semitoneUp[16] = {65536, 61858, 58386, 55109, 52016, 49096, 46341, 43740,
                                     41285, 38968, 36781, 34716, 32768, 30929, 29193, 27554};

// `semitones` indexes the 16-entry table directly, so it must be 0 to 15, which an effect nibble
// is. The product is cut, not rounded: 428 three semitones up is 428 x 55109 / 65536 = 359.9,
// giving 359.
int32_t semitonesAbove(int32_t period, int32_t semitones) {
    return static_cast<int32_t>(static_cast<uint32_t>(period) * semitoneUp[semitones] >> 16);
}

// A note's period on a sample whose finetune nibble is n: nibbles 0 to 7 are 0 to +7 eighths
// of a semitone, 8 to 15 are -8 to -1; the period is multiplied by 2^(-f/96), the multiplier
// rounded in 16.16 (none lies within 0.01 of a half, so every libm rounds it alike) and the
// product cut to a whole period.
int32_t finetuned(int32_t period, int32_t nibble) {
    // Reads the nibble as a signed 4-bit number: 8 becomes -8 and 15 becomes -1.
    const int32_t eighths = nibble < 8 ? nibble : nibble - 16;
    // 96 is 12 semitones of 8 eighths. Nibble 15 gives 65536 x 2^(1/96), rounded to 66011, and so
    // turns 428 into 431.1, cut to 431. The 64-bit type keeps the product with the period from
    // overflowing.
    const int64_t multiplier = std::lround(65536.0 * std::exp2(-eighths / 96.0));
    return static_cast<int32_t>(period * multiplier / 65536);
}

// a / b rounded towards minus infinity (b > 0).
int32_t floorDivide(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The waveforms over a 64-step cycle of the phase. The sine's first half is 255 x sin(pi k / 32)
// rounded down; no value but 0 and 255 lies within 0.005 of a whole number, so every libm
// rounds it alike.
int32_t sineWave(int32_t phase) {
    // Phase 8 gives 255 x 0.7071 = 180.3, cut to 180; phase 16 gives the full 255.
    const int32_t top =
        static_cast<int32_t>(std::floor(255.0 * std::sin(std::numbers::pi * (phase % 32) / 32)));
    // The second half negates the value already rounded down, so it mirrors the first exactly:
    // phase 40 is -180, where rounding the negative sine down would give -181.
    return phase % 64 < 32 ? top : -top;
}

// 255 at phase 32 falling by 8 a step to 7 at 63, then -1 at phase 0 falling to -249 at 31.
int32_t rampWave(int32_t phase) {
    // Callers may let the phase run past one cycle. A wrap at 256 is also seamless, because 256 is
    // a multiple of 64.
    const int32_t p = phase % 64;
    return p >= 32 ? 255 - 8 * (p - 32) : -1 - 8 * p;
}

// The halves are not mirror images, and the rounding down in vibratoOffset keeps them apart: at
// depth 10 the divisor moves by 2550 / 128 = 19 one way and by -2570 / 128 = -21 the other.
int32_t squareWave(int32_t phase) { return phase % 64 < 32 ? 255 : -257; }

// One generator for the whole player, drawn by every evaluation of a random oscillator.
struct RandomWave {
    // A fresh generator starts at 0, like the newly loaded player of each case. The seed then runs
    // 0, 17, 1122, 72947, 4741572, so the first four draws are -255 and the fifth is -251.
    uint32_t seed = 0;
    int32_t draw() {
        // The sample is taken before the seed advances. The seed has 29 bits, so its top nine give
        // 0 to 511 and the wave lies in -255 to 256.
        const int32_t wave = static_cast<int32_t>(seed >> 20) - 255;
        // The multiplication may wrap at 32 bits without harm, since the mask keeps only the low
        // 29 bits.
        seed = (seed * 65 + 17) & 0x1FFFFFFF;
        return wave;
    }
};

// What an oscillator's wave sample moves: the period's divisor by wave x depth / 128, the
// volume by wave x depth / 64, both rounded down.
int32_t vibratoOffset(int32_t wave, int32_t depth) { return floorDivide(wave * depth, 128); }
// Rounding down matters for negative waves: at depth 15 a wave of 255 gives 3825 / 64 = 59, while
// -255 gives -60 rather than -59.
int32_t tremoloOffset(int32_t wave, int32_t depth) { return floorDivide(wave * depth, 64); }

// ---- The expected sound, tick by tick, and its rendering ----

enum class Start : uint8_t {
    none,     // the play position runs on
    note,     // a note: from byte 0, the position's fraction kept
    restart,  // a retrigger or a delayed note: from byte 0, fraction 0
    offset,   // a note with a sample offset: from byte `offset`, the fraction kept
};

// What one channel sounds during one tick.
struct Tick {
    // Holds the final value for this tick, not a change from the tick before; renderByTheRules
    // carries nothing over but the sample and its play position.
    int32_t divisor;  // period plus the vibrato's offset; 0: no pitch, which is silent
    // Cases store the sum as computed, even above 64 or below 0, and leave the limiting to
    // renderByTheRules.
    int32_t volume;   // volume plus the tremolo's offset; sounds limited to 0..64
    Start start = Start::none;
    int32_t sample = 0;  // from this tick on the channel plays this sample (1-based); 0 keeps it
    uint32_t offset = 0;
};

// A tick that goes on with what is already playing: same sample, position running on, with only
// pitch and volume given anew.
Tick sound(int32_t divisor, int32_t volume) { return Tick{divisor, volume}; }
// Pass `sample` where the cell names an instrument; with 0 the note plays the sample the channel
// already has.
Tick noteOn(int32_t divisor, int32_t volume, int32_t sample = 0) {
    return Tick{divisor, volume, Start::note, sample};
}
// Differs from noteOn in also clearing the position's fraction, which shifts the frames at which
// the following bytes change.
Tick restartOn(int32_t divisor, int32_t volume) { return Tick{divisor, volume, Start::restart}; }
// `offset` is in bytes and may lie past the sample's end; renderByTheRules then wraps it into the
// loop, or sounds nothing for a sample played once.
Tick offsetOn(int32_t divisor, int32_t volume, uint32_t offset, int32_t sample = 0) {
    return Tick{divisor, volume, Start::offset, sample, offset};
}

// One channel's expected ticks, from the song's first tick on without gaps. A case builds it by
// chaining play().
struct Voice {
    int32_t channel = 0;
    std::vector<Tick> ticks;
    // `tick`, then count - 1 more ticks of the same sound running on.
    Voice& play(Tick tick, int32_t count = 1) {
        // `tick` is a private copy, so clearing its start and sample after the first push affects
        // only the repeats: play(noteOn(428, 64, 1), 6) is one note start followed by five ticks
        // running on, not six restarts.
        for (int32_t i = 0; i < count; ++i) {
            ticks.push_back(tick);
            tick.start = Start::none;
            tick.sample = 0;
        }
        // Returning the voice itself lets calls be chained and the result be handed straight to
        // alone(), which takes its own copy.
        return *this;
    }
};

// What a whole case should sound like. Each voice needs as many ticks as framesOfTicks gives,
// which renderByTheRules checks.
struct Expected {
    std::vector<Voice> voices;          // channels not listed are silent
    std::vector<int32_t> tickFrames{};  // frames of each tick; empty: 882 each
};

// Wraps a single voice at the standard tempo; a default Voice is on channel 0.
Expected alone(Voice voice) { return Expected{{std::move(voice)}}; }

// With no explicit lengths, the first voice's tick count sets the length of the song heard, so
// there must be at least one voice.
std::vector<int32_t> framesOfTicks(const Expected& expected) {
    if (!expected.tickFrames.empty()) return expected.tickFrames;
    return std::vector<int32_t>(expected.voices.at(0).ticks.size(), startTickFrames);
}

// Where a sample's bytes play: a looped sample plays up to its loop end, then its loop again.
struct SampleView {
    // Null until the channel's first instrument, which renderByTheRules takes as silence.
    const int8_t* bytes = nullptr;
    // One past the last byte that sounds.
    uint32_t end = 0;
    uint32_t loopLength = 0;  // 0: once
};

// `number` counts from 1, and at() throws for 0 or a number past the last sample. The view points
// into the module's own bytes, so the module must outlive it and its samples must stay unchanged
// meanwhile.
SampleView viewSample(const TestModule& module, int32_t number) {
    const TestSample& sample = module.samples.at(number - 1);
    const uint32_t loopEnd = sample.loopStartWords + sample.loopLengthWords;
    // A loop ending within the first word counts as no loop, and the sample's full byte length is
    // used instead.
    if (loopEnd <= 1)
        return SampleView{sample.bytes.data(), static_cast<uint32_t>(sample.bytes.size()), 0};
    // The header counts words, the play position bytes: a loop of 2000 words from the start gives
    // an end of 4000 and a loop length of 4000.
    return SampleView{sample.bytes.data(), 2 * loopEnd, 2u * sample.loopLengthWords};
}

// The stereo frames the expected ticks make: each channel steps through its sample by
// pitchConstant / divisor (16.16) a frame, with no interpolation, at its volume; with 4
// channels a channel weighs 65536 on its own side (0 and 3 left, 1 and 2 right) and 21845 on
// the other, and each side's sum is divided by 65536 rounding towards zero.
std::vector<int16_t> renderByTheRules(const TestModule& module, const Expected& expected) {
    // The song's length comes from here, so a voice with another number of ticks is reported
    // below, and the loop over its ticks stops at the shorter of the two.
    const std::vector<int32_t> frames = framesOfTicks(expected);
    const int64_t total = std::accumulate(frames.begin(), frames.end(), int64_t{0});
    std::vector<int64_t> left(total, 0), right(total, 0);
    for (const Voice& voice : expected.voices) {
        // The check does not stop the function: gtest's ASSERT macros need a function returning
        // void, and this one returns the frames.
        EXPECT_EQ(voice.ticks.size(), frames.size()) << "channel " << voice.channel;
        const bool leansLeft = voice.channel % 4 == 0 || voice.channel % 4 == 3;
        const int64_t leftWeight = leansLeft ? 65536 : 21845;
        const int64_t rightWeight = leansLeft ? 21845 : 65536;
        // Declared outside the tick loop, like the position and fraction, so that a tick with
        // sample 0 and no start goes on exactly where the one before it stopped.
        SampleView sample;
        uint32_t position = 0, fraction = 0;
        int64_t frame = 0;
        for (std::size_t k = 0; k < voice.ticks.size() && k < frames.size(); ++k) {
            const Tick& tick = voice.ticks[k];
            // Changing the sample leaves the position alone. An instrument number without a note
            // thus goes on in the new sample at the byte reached in the old one.
            if (tick.sample != 0) sample = viewSample(module, tick.sample);
            // The fraction is left as it stands here, and cleared only by a restart.
            if (tick.start == Start::note) position = 0;
            if (tick.start == Start::restart) position = fraction = 0;
            if (tick.start == Start::offset) position = tick.offset;
            // Divisor 428 gives 5242880 / 428 = 12249, about 0.187 of a byte a frame. Zero or a
            // negative divisor gives no step, which also avoids dividing by zero.
            const uint32_t step =
                tick.divisor > 0 ? pitchConstant / static_cast<uint32_t>(tick.divisor) : 0;
            // Volume 0 silences the channel but does not stop it: the position below still
            // advances, so a later volume finds the sample further on.
            const int64_t volume = step == 0 ? 0 : std::clamp(tick.volume, 0, 64);
            // `frame` advances in the loop header so that the frames skipped by `continue` still
            // count and later ticks land in their own place.
            for (int32_t i = 0; i < frames[k]; ++i, ++frame) {
                if (sample.bytes == nullptr) continue;
                // This must come before the wrapping loop: with a loop length of 0 that loop would
                // never end. The position stays where it is, so the sample stays silent until a
                // tick moves it back.
                if (sample.loopLength == 0 && position >= sample.end) continue;  // ended
                while (position >= sample.end) position -= sample.loopLength;
                // Read without interpolation: at divisor 428 a byte is held for five or six
                // frames.
                const int64_t value = sample.bytes[position] * volume;
                left[frame] += value * leftWeight;
                right[frame] += value * rightWeight;
                // Whole bytes carry over from the fraction: with a step of 12249 the sixth frame
                // brings it to 73494, so the position moves on by 1 and 7958 remains.
                fraction += step;
                position += fraction >> 16;
                fraction &= 0xFFFF;
            }
        }
    }
    std::vector<int16_t> out(2 * total);
    for (int64_t i = 0; i < total; ++i) {
        // The division comes after the channels are summed, so their fractions count together. It
        // cuts towards zero: a lone -8000 on its far side is -8000 x 21845 / 65536 = -2666.6 and
        // gives -2666, where a right shift would give -2667.
        out[2 * i] = static_cast<int16_t>(left[i] / 65536);
        out[2 * i + 1] = static_cast<int16_t>(right[i] / 65536);
    }
    return out;
}

// ---- The module every case starts from ----

// Byte n is (n mod 251) - 125: a rising saw whose 251-byte cycle does not divide 256, so each
// play position, and each 256-byte sample offset, sounds a series of bytes of its own.
TestSample risingSaw(int32_t words, bool looped, uint8_t volume) {
    // The bytes run from -125 to 125, within a signed byte.
    TestSample sample;
    for (int32_t n = 0; n < 2 * words; ++n)
        sample.bytes.push_back(static_cast<int8_t>(n % 251 - 125));
    sample.volume = volume;
    // Without a loop the length stays at TestSample's default, and viewSample decides from it that
    // the sample plays once.
    if (looped) sample.loopLengthWords = static_cast<uint16_t>(words);
    return sample;
}

// Byte n is 110 - (n mod 223): another sound, falling.
TestSample fallingSaw(int32_t words, uint8_t volume) {
    // The bytes run from 110 down to -112. The different cycle and direction make it audible when
    // a channel plays the wrong sample.
    TestSample sample;
    for (int32_t n = 0; n < 2 * words; ++n)
        sample.bytes.push_back(static_cast<int8_t>(110 - n % 223));
    sample.volume = volume;
    sample.loopLengthWords = static_cast<uint16_t>(words);
    return sample;
}

// Samples: 1 a looped rising saw of 4000 bytes at volume 64, 2 a looped falling saw at volume
// 20, 3 a rising saw of 1000 bytes played once, 4 sample 1 at the default volume 70. Three
// patterns; the song is order 0 unless a case says otherwise.
TestModule soundModule() {
    TestModule module;
    // The flow cases put notes in patterns 1 and 2; the other cases use pattern 0.
    for (int32_t p = 0; p < 3; ++p) addPattern(module);
    module.samples.push_back(risingSaw(2000, true, 64));
    module.samples.push_back(fallingSaw(2000, 20));
    module.samples.push_back(risingSaw(500, false, 64));
    // Above the limit of 64 on purpose, for the volume slide case that shows what happens to the
    // surplus.
    module.samples.push_back(risingSaw(2000, true, 70));
    return module;
}

// One row of a test's table: `cells` writes the song into the module from soundModule, and
// `expected` works out the ticks it should make.
struct SoundCase {
    std::string effect;   // the effect, as a musician names it
    std::string setting;  // what this case sets and what it should sound like
    std::function<void(TestModule&)> cells;
    std::function<Expected()> expected;
};

// Renders the expected frames, plays the same module through the player for just as many frames
// and reports the first difference once, with the tick and rule it falls in.
void expectSounds(const SoundCase& c) {
    const std::string name = c.effect + ", " + c.setting;
    TestModule module = soundModule();
    // The cells are written before the rendering, which reads the sample bytes from this same
    // module. The rendering ignores the finetune field, so a case that sets it must put finetuned
    // periods in its ticks.
    c.cells(module);
    const Expected expected = c.expected();
    const std::vector<int16_t> wanted = renderByTheRules(module, expected);
    // Without this a case whose ticks are wrongly all silent could pass against a silent player. A
    // failed ASSERT leaves only this function, so the table's later cases still run.
    ASSERT_TRUE(std::any_of(wanted.begin(), wanted.end(), [](int16_t v) { return v != 0; }))
        << name << ": the case is silent";

    LoadedModule loaded = loadModule(module);
    ASSERT_NE(loaded.player, nullptr) << name;
    const auto frames = static_cast<int32_t>(wanted.size() / 2);
    std::vector<int16_t> heard(wanted.size());
    // One call renders the whole song, so row and tick changes all fall inside it.
    mixFrames(*loaded.player, heard.data(), frames);

    int32_t first = -1, differing = 0;
    for (int32_t i = 0; i < frames; ++i) {
        // A frame counts once, whether one side differs or both.
        if (heard[2 * i] == wanted[2 * i] && heard[2 * i + 1] == wanted[2 * i + 1]) continue;
        if (first < 0) first = i;
        ++differing;
    }
    if (first < 0) return;
    const std::vector<int32_t> tickFrames = framesOfTicks(expected);
    std::size_t tick = 0;
    int32_t tickStart = 0;
    // Finds the tick holding the first differing frame: with ticks of 882 frames, frame 6000 is in
    // tick 6, which starts at 5292, 708 frames in. The bound on `tick` keeps it at the last tick.
    while (tick + 1 < tickFrames.size() && tickStart + tickFrames[tick] <= first)
        tickStart += tickFrames[tick++];
    std::string rules;
    for (const Voice& voice : expected.voices)
        rules += "; channel " + std::to_string(voice.channel) + " should sound divisor " +
                 std::to_string(voice.ticks[tick].divisor) + " at volume " +
                 std::to_string(voice.ticks[tick].volume);
    ADD_FAILURE() << name << ": tick " << tick << " of the song, frame " << first << " ("
                  << first - tickStart << " into the tick" << rules << "): expected ("
                  << wanted[2 * first] << ", " << wanted[2 * first + 1] << "), heard ("
                  << heard[2 * first] << ", " << heard[2 * first + 1] << "); " << differing
                  << " of " << frames << " frames differ";
}

// ---- The cases, one table per group of effects ----

TEST(EffectSound, PitchEffects) {
    // At the start speed a row is six ticks, so tick % 6 == 0 marks a row's first tick. Each case
    // here ends with a row without an effect, which shows the pitch the effect leaves behind.
    const SoundCase cases[] = {
        {"0xy arpeggio",
         "037, 0C0, 0FE on one note: the note, x and y semitones up in turn; "
         "the next row sounds the note",
         [](TestModule& m) {
             // The arguments are pattern, row, channel, instrument, period, effect and parameter;
             // setEffect takes the same without instrument and period. Instrument 0 or period 0
             // means the cell has none.
             setCell(m, 0, 0, 0, 1, 428, 0x0, 0x37);
             setEffect(m, 0, 1, 0, 0x0, 0xC0);
             setEffect(m, 0, 2, 0, 0x0, 0xFE);
         },
         [] {
             // The x and y nibbles of the three rows. In 0C0 the y of 0 makes the third turn sound
             // the note itself.
             const int32_t semitones[3][2] = {{3, 7}, {12, 0}, {15, 14}};
             Voice v;
             for (int32_t tick = 0; tick < 18; ++tick) {
                 // The turn can be taken from the song's tick because six is a multiple of three,
                 // so each row begins with turn 0. Each turn is worked out from 428, not from the
                 // turn before.
                 const int32_t turn = tick % 3;
                 const int32_t period =
                     turn == 0 ? 428 : semitonesAbove(428, semitones[tick / 6][turn - 1]);
                 v.play(tick == 0 ? noteOn(period, 64, 1) : sound(period, 64));
             }
             return alone(v.play(sound(428, 64), 6));
         }},
        {"0xy arpeggio", "047 on a note of finetune -1: from the finetuned period",
         [](TestModule& m) {
             m.samples[0].finetune = 0x0F;
             setCell(m, 0, 0, 0, 1, 428, 0x0, 0x47);
         },
         [] {
             const int32_t note = finetuned(428, 15);
             // Both steps start from the finetuned 431: four semitones up is 342, where starting
             // from 428 would give 339.
             const int32_t turns[3] = {note, semitonesAbove(note, 4), semitonesAbove(note, 7)};
             Voice v;
             for (int32_t tick = 0; tick < 6; ++tick)
                 v.play(tick == 0 ? noteOn(note, 64, 1) : sound(turns[tick % 3], 64));
             return alone(v.play(sound(note, 64), 6));
         }},
        {"1xx portamento up", "104 for two rows: 4 lower on every tick but a row's first, held",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0x1, 0x04);
             setEffect(m, 0, 1, 0, 0x1, 0x04);
         },
         [] {
             Voice v;
             int32_t period = 428;
             for (int32_t tick = 0; tick < 12; ++tick) {
                 // Five slides a row: the period is 408 at the end of the first row and 388 at the
                 // end of the second, where it stays.
                 if (tick % 6 != 0) period -= 4;
                 v.play(tick == 0 ? noteOn(period, 64, 1) : sound(period, 64));
             }
             return alone(v.play(sound(period, 64), 6));
         }},
        {"2xx portamento down", "210 for two rows: 16 higher on every tick but a row's first",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 214, 0x2, 0x10);
             setEffect(m, 0, 1, 0, 0x2, 0x10);
         },
         [] {
             Voice v;
             int32_t period = 214;
             for (int32_t tick = 0; tick < 12; ++tick) {
                 // Ten slides of 16 take the period from 214 to 374.
                 if (tick % 6 != 0) period += 16;
                 v.play(tick == 0 ? noteOn(period, 64, 1) : sound(period, 64));
             }
             return alone(v.play(sound(period, 64), 6));
         }},
        {"3xx tone portamento",
         "310 from 428 to a note of 300 with its instrument: no restart, the default volume "
         "back, 300 remembers the speed, stops on the note",
         [](TestModule& m) {
             // The first note is set to volume 32 so that the return to the default 64 in the next
             // row can be heard.
             setCell(m, 0, 0, 0, 1, 428, 0xC, 0x20);
             setCell(m, 0, 1, 0, 1, 300, 0x3, 0x10);
             setEffect(m, 0, 2, 0, 0x3, 0x00);
         },
         [] {
             Voice v;
             v.play(noteOn(428, 32, 1), 6);
             int32_t period = 428;
             for (int32_t tick = 6; tick < 18; ++tick) {
                 // Row 1 ends at 428 - 5 x 16 = 348. Row 2 goes 348, 332, 316, 300 and stays
                 // there, the limit being the target note.
                 if (tick % 6 != 0) period = std::max(period - 16, 300);
                 v.play(sound(period, 64));
             }
             return alone(v.play(sound(300, 64), 6));
         }},
        {"3xx tone portamento", "330 from 300 down to a note of 428: 348, 396, then on 428",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 300);
             setCell(m, 0, 1, 0, 0, 428, 0x3, 0x30);
         },
         [] {
             Voice v;
             v.play(noteOn(300, 64, 1), 6);
             // A fourth full step would be 396 + 48 = 444, past the target, so the glide ends on
             // 428 itself.
             for (int32_t period : {300, 348, 396, 428, 428, 428}) v.play(sound(period, 64));
             return alone(v.play(sound(428, 64), 6));
         }},
        {"5xy tone portamento + volume slide",
         "503 then 520 after 308 set the speed: glide at 8 a tick while the volume slides",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428);
             setCell(m, 0, 1, 0, 0, 300, 0x3, 0x08);
             // In 5xy the parameter holds only the volume slide; the glide speed of 8 comes from
             // the 308 in the row before.
             setEffect(m, 0, 2, 0, 0x5, 0x03);
             setEffect(m, 0, 3, 0, 0x5, 0x20);
         },
         [] {
             Voice v;
             v.play(noteOn(428, 64, 1), 6);
             int32_t period = 428, volume = 64;
             for (int32_t tick = 6; tick < 24; ++tick) {
                 if (tick % 6 != 0) {
                     // Fifteen glide steps take 428 to 308, still short of the target 300, so no
                     // limit is needed. The volume falls from 64 to 49 in row 2 and rises to 59 in
                     // row 3.
                     period -= 8;
                     if (tick >= 18) volume += 2;
                     if (tick >= 12 && tick < 18) volume -= 3;
                 }
                 v.play(sound(period, volume));
             }
             return alone(v.play(sound(period, volume), 6));
         }},
        {"E1x/E2x fine portamento", "E13, E27, E1F: 3 lower, 7 higher, 15 lower, once a row",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0xE, 0x13);
             setEffect(m, 0, 1, 0, 0xE, 0x27);
             setEffect(m, 0, 2, 0, 0xE, 0x1F);
         },
         [] {
             Voice v;
             // The fine slide already applies on the row's first tick, so the note starts at 425
             // and 428 is never heard. The last 12 ticks are the E1F row and the empty one after
             // it.
             v.play(noteOn(425, 64, 1), 6).play(sound(432, 64), 6).play(sound(417, 64), 12);
             return alone(v);
         }},
    };
    for (const SoundCase& c : cases) expectSounds(c);
}

TEST(EffectSound, VolumeEffects) {
    const SoundCase cases[] = {
        {"Cxx set volume",
         "C20, C50 (64 at most), C00 (silent, the sample running on), "
         "then an instrument number alone brings its volume back",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0xC, 0x20);
             setEffect(m, 0, 1, 0, 0xC, 0x50);
             setEffect(m, 0, 2, 0, 0xC, 0x00);
             // Row 3 is left empty, so the silence lasts two rows before the instrument number
             // ends it.
             setCell(m, 0, 4, 0, 1, 0);
         },
         [] {
             Voice v;
             // The last row uses sound, not noteOn: the sample must come back at the position it
             // reached while silent.
             v.play(noteOn(428, 32, 1), 6).play(sound(428, 64), 6).play(sound(428, 0), 12);
             return alone(v.play(sound(428, 64), 6));
         }},
        {"Axy volume slide",
         "A1F up by 1 (low nibble ignored), AF0 up to 64, A04 and A0F down to 0, from 20",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 2, 428, 0xA, 0x1F);
             setEffect(m, 0, 1, 0, 0xA, 0xF0);
             setEffect(m, 0, 2, 0, 0xA, 0x04);
             setEffect(m, 0, 3, 0, 0xA, 0x0F);
         },
         [] {
             // One line of the table is two rows. Each row's first tick repeats the last volume,
             // as the slide skips it. At the limits a step is cut short: 55 + 15 stops at 64, and
             // 14 - 15 stops at 0.
             const int32_t volumes[] = {20, 21, 22, 23, 24, 25, 25, 40, 55, 64, 64, 64,
                                        64, 60, 56, 52, 48, 44, 44, 29, 14, 0,  0,  0};
             Voice v;
             v.play(noteOn(428, volumes[0], 2));
             for (int32_t tick = 1; tick < 24; ++tick) v.play(sound(428, volumes[tick]));
             return alone(v.play(sound(428, 0), 6));
         }},
        {"Axy volume slide",
         "a default volume of 70 sounds at 64 and keeps its headroom: A01 stays at 64, A04 "
         "falls from 65, A10 rises",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 4, 428);
             setEffect(m, 0, 1, 0, 0xA, 0x01);
             setEffect(m, 0, 2, 0, 0xA, 0x04);
             setEffect(m, 0, 3, 0, 0xA, 0x10);
         },
         [] {
             // These are the stored volumes; anything above 64 sounds at 64. A01 takes 70 down to
             // 65 without an audible change, and A04 then goes on from 65 to 61, not from 64 to
             // 60.
             const int32_t volumes[] = {70, 70, 70, 70, 70, 70, 70, 69, 68, 67, 66, 65,
                                        65, 61, 57, 53, 49, 45, 45, 46, 47, 48, 49, 50};
             Voice v;
             v.play(noteOn(428, volumes[0], 4));
             for (int32_t tick = 1; tick < 24; ++tick) v.play(sound(428, volumes[tick]));
             return alone(v);
         }},
        {"EAx/EBx fine volume slide", "EA5, EBA, EAF, EBF from 20: once a row",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 2, 428, 0xE, 0xA5);
             setEffect(m, 0, 1, 0, 0xE, 0xBA);
             setEffect(m, 0, 2, 0, 0xE, 0xAF);
             setEffect(m, 0, 3, 0, 0xE, 0xBF);
         },
         [] {
             Voice v;
             // 20 + 5 = 25, then 15, 30 and 15, each from the row's first tick; the last volume
             // holds through the empty row.
             v.play(noteOn(428, 25, 2), 6).play(sound(428, 15), 6).play(sound(428, 30), 6);
             return alone(v.play(sound(428, 15), 12));
         }},
    };
    for (const SoundCase& c : cases) expectSounds(c);
}

// A note of period 428 on sample 1 in a row that sets the waveform, vibrato at `speed` and
// `depth` in the next two rows, then a row without.
Expected twoVibratoRows(const std::function<int32_t(int32_t)>& wave, int32_t speed, int32_t depth) {
    // `wave` maps a phase to a wave sample; a random wave ignores the phase.
    Voice v;
    v.play(noteOn(428, 64, 1), 6);
    int32_t phase = 0;
    for (int32_t tick = 6; tick < 18; ++tick) {
        // A row's first tick does not advance the phase, yet the wave is evaluated on it all the
        // same, so a random wave is drawn 12 times over the two rows.
        if (tick % 6 != 0) phase = (phase + speed) % 256;
        // The offset is added to 428 afresh on each tick and never accumulates. For the ramp at
        // depth 15, phase 0 gives -15 / 128, rounded down to -1, so a divisor of 427; phase 8
        // gives -975 / 128, so -8 and 420.
        v.play(sound(428 + vibratoOffset(wave(phase), depth), 64));
    }
    return alone(v.play(sound(428, 64), 6));
}

// The same with the tremolo, on sample 2 at its volume 20.
Expected twoTremoloRows(const std::function<int32_t(int32_t)>& wave, int32_t speed, int32_t depth) {
    Voice v;
    v.play(noteOn(428, 20, 2), 6);
    int32_t phase = 0;
    for (int32_t tick = 6; tick < 18; ++tick) {
        if (tick % 6 != 0) phase = (phase + speed) % 256;
        // With the ramp at speed 8 and depth 8 the volumes run 19, 11, 3, then -5, which sounds as
        // 0, and at phase 32 jump to 20 + 31 = 51.
        v.play(sound(428, 20 + tremoloOffset(wave(phase), depth)));
    }
    return alone(v.play(sound(428, 20), 6));
}

// A waveform-setting row with the note, then the oscillator effect in rows 1 and 2.
std::function<void(TestModule&)> waveRows(int32_t waveEffect, int32_t instrument, int32_t effect,
                                          int32_t param) {
    // Captured by value, because the returned function runs after these parameters are gone.
    return [=](TestModule& m) {
        setCell(m, 0, 0, 0, instrument, 428, 0xE, waveEffect);
        setEffect(m, 0, 1, 0, effect, param);
        // A parameter of 0 keeps both the speed and the depth of the row before.
        setEffect(m, 0, 2, 0, effect, 0x00);
    };
}

TEST(EffectSound, VibratoAndTremolo) {
    const SoundCase cases[] = {
        {"4xy vibrato",
         "sine (the start waveform), 448, then 400 and 40C remembering speed and depth; no "
         "vibrato in the row after",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0x4, 0x48);
             setEffect(m, 0, 1, 0, 0x4, 0x00);
             // Only the depth nibble is set, so the speed stays 4 while the depth changes from 8
             // to 12.
             setEffect(m, 0, 2, 0, 0x4, 0x0C);
         },
         [] {
             Voice v;
             int32_t phase = 0;
             for (int32_t tick = 0; tick < 18; ++tick) {
                 if (tick % 6 != 0) phase += 4;
                 // At phase 16 and depth 8 the offset is 255 x 8 / 128 = 15, a divisor of 443. On
                 // tick 0 the phase is 0 and the sine 0, so the note starts at its plain period.
                 const int32_t divisor = 428 + vibratoOffset(sineWave(phase), tick < 12 ? 8 : 12);
                 v.play(tick == 0 ? noteOn(divisor, 64, 1) : sound(divisor, 64));
             }
             return alone(v.play(sound(428, 64), 6));
         }},
        {"4xy vibrato", "E41 ramp, 48F", waveRows(0x41, 1, 0x4, 0x8F),
         [] { return twoVibratoRows(rampWave, 8, 15); }},
        {"4xy vibrato", "E42 square, 46A", waveRows(0x42, 1, 0x4, 0x6A),
         [] { return twoVibratoRows(squareWave, 6, 10); }},
        {"4xy vibrato", "E43 random, 41F: a new draw on every tick of the rows",
         waveRows(0x43, 1, 0x4, 0x1F),
         [] {
             // Capturing it by reference is sound here: twoVibratoRows makes its draws before this
             // lambda returns.
             RandomWave random;
             return twoVibratoRows([&random](int32_t) { return random.draw(); }, 1, 15);
         }},
        {"4xy vibrato", "sine, a new note restarts the phase at 0; without a note it runs on",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0x4, 0x48);
             setCell(m, 0, 1, 0, 0, 320, 0x4, 0x00);
             setEffect(m, 0, 2, 0, 0x4, 0x00);
         },
         [] {
             Voice v;
             int32_t phase = 0;
             for (int32_t tick = 0; tick < 18; ++tick) {
                 if (tick == 6) phase = 0;
                 if (tick % 6 != 0) phase += 4;
                 const int32_t period = tick < 6 ? 428 : 320;
                 const int32_t divisor = period + vibratoOffset(sineWave(phase), 8);
                 // Only rows 0 and 1 hold notes, and only the first names an instrument. Row 2 has
                 // the effect alone, so its first tick is a plain continuation at phase 20.
                 v.play(tick % 6 == 0 && tick < 12 ? noteOn(divisor, 64, tick == 0 ? 1 : 0)
                                                   : sound(divisor, 64));
             }
             return alone(v.play(sound(320, 64), 6));
         }},
        {"4xy vibrato",
         "E44 is silent and keeps the phase over a new note: back on sine (E40) the vibrato "
         "goes on from phase 40",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0x4, 0x48);
             setEffect(m, 0, 1, 0, 0xE, 0x44);
             setCell(m, 0, 2, 0, 0, 320, 0x4, 0x00);
             setEffect(m, 0, 3, 0, 0xE, 0x40);
             setEffect(m, 0, 4, 0, 0x4, 0x00);
         },
         [] {
             Voice v;
             int32_t phase = 0;
             for (int32_t tick = 0; tick < 6; ++tick) {
                 if (tick != 0) phase += 4;
                 const int32_t divisor = 428 + vibratoOffset(sineWave(phase), 8);
                 v.play(tick == 0 ? noteOn(divisor, 64, 1) : sound(divisor, 64));
             }
             // Rows 1 to 3: the E44 row, the new note under the silent waveform, and the E40 row.
             // None of them moves the pitch.
             v.play(sound(428, 64), 6).play(noteOn(320, 64), 6).play(sound(320, 64), 6);
             // Row 0 brings the phase to 20. The silent vibrato of row 2 still adds five steps of
             // 4, and its note does not reset them. The next offset is therefore -180 x 8 / 128,
             // rounded down to -12: a divisor of 308.
             phase = 40;
             for (int32_t tick = 0; tick < 6; ++tick) {
                 if (tick != 0) phase += 4;
                 v.play(sound(320 + vibratoOffset(sineWave(phase), 8), 64));
             }
             return alone(v.play(sound(320, 64), 6));
         }},
        {"6xy vibrato + volume slide",
         "602 then 620 after 448: the vibrato goes on from phase 20 while the volume slides",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0x4, 0x48);
             setEffect(m, 0, 1, 0, 0x6, 0x02);
             setEffect(m, 0, 2, 0, 0x6, 0x20);
         },
         [] {
             Voice v;
             int32_t phase = 0, volume = 64;
             for (int32_t tick = 0; tick < 18; ++tick) {
                 if (tick % 6 != 0) {
                     phase += 4;
                     // Five steps of 2 down to 54, then five up, back to 64. The phase goes on at
                     // the remembered speed of 4 throughout.
                     if (tick >= 6) volume += tick < 12 ? -2 : 2;
                 }
                 const int32_t divisor = 428 + vibratoOffset(sineWave(phase), 8);
                 v.play(tick == 0 ? noteOn(divisor, volume, 1) : sound(divisor, volume));
             }
             return alone(v.play(sound(428, 64), 6));
         }},
        {"7xy tremolo", "sine 78F on volume 48: up to the limit of 64 and down to 0",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0xC, 0x30);
             setEffect(m, 0, 1, 0, 0x7, 0x8F);
             setEffect(m, 0, 2, 0, 0x7, 0x00);
         },
         [] {
             Voice v;
             v.play(noteOn(428, 48, 1), 6);
             int32_t phase = 0;
             for (int32_t tick = 6; tick < 18; ++tick) {
                 if (tick % 6 != 0) phase += 8;
                 // Phase 16 gives 48 + 59 = 107, which sounds as 64, and phase 48 gives 48 - 60 =
                 // -12, which sounds as 0. The plain 48 of the last row shows that the limiting
                 // does not touch the stored volume.
                 v.play(sound(428, 48 + tremoloOffset(sineWave(phase), 15)));
             }
             return alone(v.play(sound(428, 48), 6));
         }},
        {"7xy tremolo", "E71 ramp, 788 on volume 20", waveRows(0x71, 2, 0x7, 0x88),
         [] { return twoTremoloRows(rampWave, 8, 8); }},
        {"7xy tremolo", "E72 square, 7C4 on volume 20", waveRows(0x72, 2, 0x7, 0xC4),
         [] { return twoTremoloRows(squareWave, 12, 4); }},
        {"7xy tremolo", "E73 random, 72C on volume 20", waveRows(0x73, 2, 0x7, 0x2C),
         [] {
             RandomWave random;
             return twoTremoloRows([&random](int32_t) { return random.draw(); }, 2, 12);
         }},
        {"7xy tremolo", "sine, a new note restarts the phase at 0; without a note it runs on",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 2, 428, 0x7, 0x48);
             setCell(m, 0, 1, 0, 0, 320, 0x7, 0x00);
             setEffect(m, 0, 2, 0, 0x7, 0x00);
         },
         [] {
             Voice v;
             int32_t phase = 0;
             for (int32_t tick = 0; tick < 18; ++tick) {
                 if (tick == 6) phase = 0;
                 if (tick % 6 != 0) phase += 4;
                 const int32_t period = tick < 6 ? 428 : 320;
                 const int32_t volume = 20 + tremoloOffset(sineWave(phase), 8);
                 // A new note resets only the phase; the volume of 20 stays, since the cell names
                 // no instrument.
                 v.play(tick % 6 == 0 && tick < 12 ? noteOn(period, volume, tick == 0 ? 2 : 0)
                                                   : sound(period, volume));
             }
             return alone(v.play(sound(320, 20), 6));
         }},
        {"7xy tremolo",
         "E74 is silent and keeps the phase over a new note: back on sine (E70) the tremolo "
         "goes on from phase 40",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 2, 428, 0x7, 0x48);
             setEffect(m, 0, 1, 0, 0xE, 0x74);
             setCell(m, 0, 2, 0, 0, 320, 0x7, 0x00);
             setEffect(m, 0, 3, 0, 0xE, 0x70);
             setEffect(m, 0, 4, 0, 0x7, 0x00);
         },
         [] {
             Voice v;
             int32_t phase = 0;
             for (int32_t tick = 0; tick < 6; ++tick) {
                 if (tick != 0) phase += 4;
                 const int32_t volume = 20 + tremoloOffset(sineWave(phase), 8);
                 v.play(tick == 0 ? noteOn(428, volume, 2) : sound(428, volume));
             }
             v.play(sound(428, 20), 6).play(noteOn(320, 20), 6).play(sound(320, 20), 6);
             // Two rows of five steps of 4, the second of them under the silent waveform, as in
             // the vibrato case.
             phase = 40;
             for (int32_t tick = 0; tick < 6; ++tick) {
                 if (tick != 0) phase += 4;
                 v.play(sound(320, 20 + tremoloOffset(sineWave(phase), 8)));
             }
             return alone(v.play(sound(320, 20), 6));
         }},
        {"4xy vibrato and 7xy tremolo",
         "random on channels 0 and 1 share one generator, channel 0 drawing first each tick",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0xE, 0x43);
             setCell(m, 0, 0, 1, 2, 320, 0xE, 0x73);
             setEffect(m, 0, 1, 0, 0x4, 0x2F);
             setEffect(m, 0, 1, 1, 0x7, 0x3C);
             setEffect(m, 0, 2, 0, 0x4, 0x00);
             setEffect(m, 0, 2, 1, 0x7, 0x00);
         },
         [] {
             Voice vibrato{0, {}}, tremolo{1, {}};
             vibrato.play(noteOn(428, 64, 1), 6);
             tremolo.play(noteOn(320, 20, 2), 6);
             RandomWave random;
             for (int32_t tick = 6; tick < 18; ++tick) {
                 // The order of these two draws is what the case tests: exchanging them would hand
                 // each channel the other's wave samples. Since the first four draws are alike,
                 // the order first shows on tick 8.
                 vibrato.play(sound(428 + vibratoOffset(random.draw(), 15), 64));
                 tremolo.play(sound(320, 20 + tremoloOffset(random.draw(), 12)));
             }
             vibrato.play(sound(428, 64), 6);
             tremolo.play(sound(320, 20), 6);
             return Expected{{vibrato, tremolo}};
         }},
    };
    for (const SoundCase& c : cases) expectSounds(c);
}

TEST(EffectSound, Finetune) {
    std::vector<SoundCase> cases;
    for (int32_t nibble = 0; nibble < 16; ++nibble) {
        const int32_t eighths = nibble < 8 ? nibble : nibble - 16;
        cases.push_back(
            {"sample finetune",
             "nibble " + std::to_string(nibble) + " (" + std::to_string(eighths) +
                 " eighths of a semitone; the header byte's high nibble is not part of it) "
                 "on notes 428 and 170",
             [nibble](TestModule& m) {
                 // Setting bits in the high nibble makes the case fail if the player uses the
                 // whole byte as the finetune.
                 m.samples[0].finetune = static_cast<uint8_t>(0x30 | nibble);
                 setCell(m, 0, 0, 0, 1, 428);
                 setCell(m, 0, 1, 0, 0, 170);
             },
             [nibble] {
                 // The second note names no instrument, so the finetune has to come from the
                 // sample the channel already plays.
                 Voice v;
                 v.play(noteOn(finetuned(428, nibble), 64, 1), 6);
                 return alone(v.play(noteOn(finetuned(170, nibble), 64), 6));
             }});
    }
    cases.push_back(
        {"E5x set finetune",
         "E50 and E58 on notes of a sample of finetune 3, for that note only; E5C without a "
         "note changes nothing",
         [](TestModule& m) {
             m.samples[0].finetune = 3;
             // E50 sets finetune 0 for this note, so it sounds at the plain 428; the next note,
             // without the effect, is back at the sample's own finetune and sounds at 418.
             setCell(m, 0, 0, 0, 1, 428, 0xE, 0x50);
             setCell(m, 0, 1, 0, 0, 428);
             setCell(m, 0, 2, 0, 0, 428, 0xE, 0x58);
             setEffect(m, 0, 3, 0, 0xE, 0x5C);
             setCell(m, 0, 4, 0, 0, 428);
         },
         [] {
             Voice v;
             v.play(noteOn(428, 64, 1), 6).play(noteOn(finetuned(428, 3), 64), 6);
             // Nibble 8 is a whole semitone down, a period of 453. It lasts two rows because E5C
             // in the second has no note to act on.
             v.play(noteOn(finetuned(428, 8), 64), 12);
             return alone(v.play(noteOn(finetuned(428, 3), 64), 6));
         }});
    cases.push_back({"3xx tone portamento",
                     "320 on a sample of finetune 5: the glide stops on "
                     "the finetuned note",
                     [](TestModule& m) {
                         m.samples[0].finetune = 5;
                         setCell(m, 0, 0, 0, 1, 428);
                         setCell(m, 0, 1, 0, 0, 300, 0x3, 0x20);
                     },
                     [] {
                         const int32_t target = finetuned(300, 5);
                         int32_t period = finetuned(428, 5);
                         Voice v;
                         v.play(noteOn(period, 64, 1), 6);
                         for (int32_t tick = 6; tick < 12; ++tick) {
                             // The glide runs 412, 380, 348, 316 and then stops at 289, the
                             // finetuned 300, because 284 would pass it.
                             if (tick != 6) period = std::max(period - 32, target);
                             v.play(sound(period, 64));
                         }
                         return alone(v.play(sound(target, 64), 6));
                     }});
    for (const SoundCase& c : cases) expectSounds(c);
}

TEST(EffectSound, PatternFlow) {
    const SoundCase cases[] = {
        {"E6x pattern loop",
         "E60/E62 on rows 1 and 2 play their notes three times, then E60/E61 on rows 3 and 4 "
         "twice (speed 2)",
         [](TestModule& m) {
             // The flow effects sit on channel 1, leaving channel 0 free for the notes that show
             // which row is playing.
             setEffect(m, 0, 0, 1, 0xF, 0x02);
             const int32_t periods[] = {428, 320, 254, 214, 160};
             const int32_t loops[] = {0x60, 0x62, 0x60, 0x61, 0x00};
             for (int32_t row = 1; row <= 5; ++row) {
                 setCell(m, 0, row, 0, row == 1 ? 1 : 0, periods[row - 1]);
                 if (loops[row - 1] != 0) setEffect(m, 0, row, 1, 0xE, loops[row - 1]);
             }
         },
         [] {
             const int32_t periods[] = {0, 428, 320, 254, 214, 160};
             Voice v;
             // Row 0 has no note on channel 0: no sample and no pitch yet, so two silent ticks.
             v.play(sound(0, 0), 2);
             // The rows in the order heard. E62 goes back twice, so rows 1 and 2 sound three
             // times; E61 goes back once. Row 1 names its instrument on each pass.
             for (int32_t row : {1, 2, 1, 2, 1, 2, 3, 4, 3, 4, 5})
                 v.play(noteOn(periods[row], 64, row == 1 ? 1 : 0), 2);
             return alone(v.play(sound(160, 64), 2));
         }},
        {"EEx pattern delay",
         "EE2 with 102: one note for 18 ticks, never restarted, sliding on all 17 later ticks",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0x1, 0x02);
             setEffect(m, 0, 0, 1, 0xE, 0xE2);
         },
         [] {
             Voice v;
             v.play(noteOn(428, 64, 1));
             // The row lasts 1 + 2 times six ticks. Only tick 0 is skipped, not ticks 6 and 12
             // where the row repeats, so the period ends at 428 - 2 x 17 = 394.
             for (int32_t tick = 1; tick < 18; ++tick) v.play(sound(428 - 2 * tick, 64));
             return alone(v.play(sound(428 - 34, 64), 6));
         }},
        {"EEx pattern delay", "EE1 with EB8: the fine slide acts once in the delayed row",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0xE, 0xB8);
             setEffect(m, 0, 0, 1, 0xE, 0xE1);
             setEffect(m, 0, 1, 0, 0xE, 0xB8);
         },
         [] {
             Voice v;
             // 64 - 8 = 56 for both passes of the row; a second slide on the repeat would give 48
             // from tick 6. The next row's own EB8 then gives 48.
             v.play(noteOn(428, 56, 1), 12);
             return alone(v.play(sound(428, 48), 12));
         }},
        {"Bxx position jump", "B02 in order 0: order 2's first row is heard next",
         [](TestModule& m) {
             m.orders = {0, 1, 2};
             setCell(m, 0, 0, 0, 1, 428);
             setEffect(m, 0, 0, 1, 0xB, 0x02);
             // This note and the 300 in pattern 1 must not be heard: they would show a missed jump
             // or a step to the next order.
             setCell(m, 0, 1, 0, 0, 100);
             setCell(m, 1, 0, 0, 0, 300);
             setCell(m, 2, 0, 0, 0, 214);
         },
         [] {
             Voice v;
             v.play(noteOn(428, 64, 1), 6).play(noteOn(214, 64), 6);
             return alone(v.play(sound(214, 64), 6));
         }},
        {"Dxx pattern break", "D12: row 12 (decimal) of the next order is heard next",
         [](TestModule& m) {
             m.orders = {0, 1};
             setCell(m, 0, 0, 0, 1, 428);
             setEffect(m, 0, 0, 1, 0xD, 0x12);
             setCell(m, 0, 1, 0, 0, 100);
             setCell(m, 1, 0, 0, 0, 300);
             setCell(m, 1, 12, 0, 0, 214);
             setCell(m, 1, 13, 0, 0, 190);
             // Row 18 is where a parameter of 0x12 read as plain binary would lead, so this note
             // shows that mistake. The one in row 13 shows that play goes on from row 12.
             setCell(m, 1, 18, 0, 0, 113);
         },
         [] {
             Voice v;
             v.play(noteOn(428, 64, 1), 6).play(noteOn(214, 64), 6);
             return alone(v.play(noteOn(190, 64), 6));
         }},
        {"Fxx speed", "F03: a row of 3 ticks, so the slide restarts from each row's note",
         [](TestModule& m) {
             setEffect(m, 0, 0, 1, 0xF, 0x03);
             setCell(m, 0, 0, 0, 1, 428, 0x1, 0x04);
             setCell(m, 0, 1, 0, 0, 320, 0x1, 0x04);
         },
         [] {
             Voice v;
             // With three ticks to a row there are two slides after the note, and the fourth tick
             // already starts the next row's note.
             v.play(noteOn(428, 64, 1)).play(sound(424, 64)).play(sound(420, 64));
             v.play(noteOn(320, 64)).play(sound(316, 64)).play(sound(312, 64));
             return alone(v.play(sound(312, 64), 3));
         }},
        {"Fxx tempo",
         "F96 (150) from the tick that reads it, with a slide; F20 (32) in the next row from "
         "its first tick",
         [](TestModule& m) {
             setEffect(m, 0, 0, 1, 0xF, 0x96);
             setCell(m, 0, 0, 0, 1, 428, 0x1, 0x04);
             setEffect(m, 0, 1, 1, 0xF, 0x20);
         },
         [] {
             Voice v;
             v.play(noteOn(428, 64, 1));
             for (int32_t tick = 1; tick < 6; ++tick) v.play(sound(428 - 4 * tick, 64));
             v.play(sound(408, 64), 6);
             // 735 frames a tick at tempo 150 and 3445 at 32. The first tick is already 735, not
             // 882, as the new tempo applies to the tick that reads it.
             std::vector<int32_t> frames(6, tempoTickFrames(150));
             frames.resize(12, tempoTickFrames(32));
             return Expected{{v}, frames};
         }},
    };
    for (const SoundCase& c : cases) expectSounds(c);
}

TEST(EffectSound, NoteTiming) {
    const SoundCase cases[] = {
        {"EDx note delay", "ED3: the old note plays on until tick 3, then the new one starts",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428);
             setCell(m, 0, 1, 0, 0, 300, 0xE, 0xD3);
         },
         [] {
             Voice v;
             // Six ticks of row 0 and three of row 1 with the old note, then the last three of row
             // 1 and the empty row 2 with the new one.
             v.play(noteOn(428, 64, 1), 9).play(restartOn(300, 64), 9);
             return alone(v);
         }},
        {"EDx note delay",
         "ED3 with an instrument number: its sample and volume from tick 0 under the old "
         "note, the new note from tick 3",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428);
             setCell(m, 0, 1, 0, 2, 300, 0xE, 0xD3);
         },
         [] {
             Voice v;
             // The new sample goes on at the old note's position and pitch; only its bytes and its
             // volume of 20 change until the delayed note restarts it.
             v.play(noteOn(428, 64, 1), 6).play(Tick{428, 20, Start::none, 2}, 3);
             return alone(v.play(restartOn(300, 20), 9));
         }},
        {"EDx note delay",
         "ED7 at speed 6 never starts its note, and ED0 in the next row without a note starts "
         "that note",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428);
             setCell(m, 0, 1, 0, 0, 300, 0xE, 0xD7);
             setEffect(m, 0, 2, 0, 0xE, 0xD0);
         },
         [] {
             Voice v;
             // A row at speed 6 has no tick 7, so the note waits and is not lost: ED0 starts it on
             // tick 12 with the period given a row earlier.
             v.play(noteOn(428, 64, 1), 12).play(restartOn(300, 64), 12);
             return alone(v);
         }},
        {"EDx note delay",
         "ED2 keeps the vibrato's phase: the next vibrato row goes on from phase 20",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0x4, 0x48);
             setCell(m, 0, 1, 0, 0, 300, 0xE, 0xD2);
             setEffect(m, 0, 2, 0, 0x4, 0x00);
         },
         [] {
             Voice v;
             int32_t phase = 0;
             for (int32_t tick = 0; tick < 6; ++tick) {
                 if (tick != 0) phase += 4;
                 const int32_t divisor = 428 + vibratoOffset(sineWave(phase), 8);
                 v.play(tick == 0 ? noteOn(divisor, 64, 1) : sound(divisor, 64));
             }
             // The delay row has no vibrato, so the phase stays at 20, and the delayed note does
             // not reset it. The next vibrato row therefore opens at 300 + 14 = 314.
             v.play(sound(428, 64), 2).play(restartOn(300, 64), 4);
             for (int32_t tick = 0; tick < 6; ++tick) {
                 if (tick != 0) phase += 4;
                 v.play(sound(300 + vibratoOffset(sineWave(phase), 8), 64));
             }
             return alone(v.play(sound(300, 64), 6));
         }},
        {"ECx note cut",
         "EC3: silent from tick 3 on while the sample runs on, until an instrument number "
         "brings the volume back",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0xE, 0xC3);
             setCell(m, 0, 2, 0, 1, 0);
         },
         [] {
             Voice v;
             // Three ticks of sound, then the rest of row 0 and the whole of row 1 at volume 0.
             // The closing tick has no start, so the sample must have gone on meanwhile.
             v.play(noteOn(428, 64, 1), 3).play(sound(428, 0), 9);
             return alone(v.play(sound(428, 64), 6));
         }},
        {"ECx note cut", "EC0 cuts on tick 0; the next note with its instrument sounds",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0xE, 0xC0);
             setCell(m, 0, 1, 0, 1, 320);
         },
         [] {
             Voice v;
             // The note does start, but at volume 0 from its first frame, so nothing of it is
             // heard.
             v.play(noteOn(428, 0, 1), 6).play(noteOn(320, 64, 1), 6);
             return alone(v);
         }},
        {"E9x retrigger",
         "E92 on a note and on the next row (ticks 2 and 4 of each), then E91 (every tick but "
         "the first)",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0xE, 0x92);
             setEffect(m, 0, 1, 0, 0xE, 0x92);
             setEffect(m, 0, 2, 0, 0xE, 0x91);
         },
         [] {
             Voice v;
             v.play(noteOn(428, 64, 1));
             for (int32_t tick = 1; tick < 18; ++tick) {
                 // `t` is the tick within the row: E92 restarts on 2 and 4, E91 on 1 to 5. Tick 0
                 // is left out in both, though 0 divides evenly.
                 const int32_t t = tick % 6, every = tick < 12 ? 2 : 1;
                 v.play(t != 0 && t % every == 0 ? restartOn(428, 64) : sound(428, 64));
             }
             return alone(v.play(sound(428, 64), 6));
         }},
        {"E9x retrigger", "E95 in a row that EE1 doubles: restarts on ticks 5 and 10",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0xE, 0x95);
             setEffect(m, 0, 0, 1, 0xE, 0xE1);
         },
         [] {
             Voice v;
             // The count runs on through the repeated row: restarts fall on ticks 5 and 10 of its
             // 12, where counting each pass afresh would put them on 5 and 11.
             v.play(noteOn(428, 64, 1), 5).play(restartOn(428, 64), 5).play(restartOn(428, 64), 2);
             return alone(v.play(sound(428, 64), 6));
         }},
        {"instrument number without a note",
         "the new sample and its volume take over under the running play position",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428);
             setCell(m, 0, 1, 0, 2, 0);
         },
         [] {
             Voice v;
             // Start::none is the point of the case: the position carries over, so the second
             // sample is not heard from its first byte.
             v.play(noteOn(428, 64, 1), 6).play(Tick{428, 20, Start::none, 2}, 12);
             return alone(v);
         }},
    };
    for (const SoundCase& c : cases) expectSounds(c);
}

TEST(EffectSound, SampleOffset) {
    const SoundCase cases[] = {
        {"9xx sample offset",
         "904 starts at byte 1024, 900 there again, 908 without a note changes neither the "
         "sound nor the memory, 910 past the loop's end wraps to byte 96",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 1, 428, 0x9, 0x04);
             setCell(m, 0, 1, 0, 0, 428, 0x9, 0x00);
             // Had the player remembered this 908, the 900 in the next row would start at byte
             // 2048 instead of 1024.
             setEffect(m, 0, 2, 0, 0x9, 0x08);
             setCell(m, 0, 3, 0, 0, 428, 0x9, 0x00);
             setCell(m, 0, 4, 0, 0, 428, 0x9, 0x10);
         },
         [] {
             Voice v;
             v.play(offsetOn(428, 64, 1024, 1), 6).play(offsetOn(428, 64, 1024), 12);
             v.play(offsetOn(428, 64, 1024), 6);
             // 0x10 x 256 = 4096 is given as it stands; renderByTheRules takes off the loop length
             // of 4000 and starts at byte 96.
             return alone(v.play(offsetOn(428, 64, 4096), 6));
         }},
        {"9xx sample offset",
         "on a 1000-byte sample played once: 904 is past its end (silent), 903 plays its last "
         "232 bytes",
         [](TestModule& m) {
             setCell(m, 0, 0, 0, 3, 428, 0x9, 0x04);
             setCell(m, 0, 1, 0, 0, 428, 0x9, 0x03);
         },
         [] {
             Voice v;
             // The first note starts at 1024, past the end at 1000, and is silent. The second has
             // bytes 768 to 999, which at 12249 / 65536 of a byte a frame last about 1241 frames,
             // so it ends during its second tick and the rest is silent.
             v.play(offsetOn(428, 64, 1024, 3), 6).play(offsetOn(428, 64, 768), 12);
             return alone(v);
         }},
    };
    for (const SoundCase& c : cases) expectSounds(c);
}

}  // namespace
