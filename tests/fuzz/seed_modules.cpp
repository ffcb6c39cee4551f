#include "seed_modules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

constexpr std::size_t headerBytes =
    1084;  // title, 31 sample headers, song length, orders, signature
constexpr std::size_t sampleHeaderOffset = 20;
constexpr std::size_t sampleHeaderBytes = 30;
constexpr std::size_t songLengthOffset = 950;
constexpr std::size_t restartOffset = 951;
constexpr std::size_t orderTableOffset = 952;
constexpr std::size_t signatureOffset = 1080;
constexpr int orderEntries = 128;
constexpr int rowsPerPattern = 64;
constexpr int sampleSlots = 31;

struct Cell {
    uint8_t instrument;  // 1-based, 0 = none
    uint16_t period;     // 12 bits, 0 = no note
    uint8_t effect;      // 0..15
    uint8_t param;
};

struct PlacedCell {
    int pattern;
    int row;
    int channel;
    Cell cell;
};

struct SampleHeader {
    uint16_t lengthWords;
    uint8_t finetune;
    uint8_t volume;
    uint16_t loopStartWords;
    uint16_t loopLengthWords;
};

// A module being put together: the header fields, the cells that are not empty, and the
// sample headers. The pattern block is sized from the order table at assembly, as the player
// sizes it.
struct ModuleDraft {
    std::array<char, 4> signature;
    int channelCount;  // cells per row; kept apart from the signature so bad ones can be built
    uint8_t songLength;
    std::array<uint8_t, orderEntries> orders;
    std::vector<PlacedCell> cells;
    std::array<SampleHeader, sampleSlots> samples;
};

ModuleDraft startDraft(const char* signature, int channelCount,
                       std::initializer_list<uint8_t> orders) {
    ModuleDraft draft{};
    std::memcpy(draft.signature.data(), signature, 4);
    draft.channelCount = channelCount;
    draft.songLength = static_cast<uint8_t>(orders.size());
    std::copy(orders.begin(), orders.end(), draft.orders.begin());
    return draft;
}

void putCell(ModuleDraft& draft, int pattern, int row, int channel, Cell cell) {
    draft.cells.push_back({pattern, row, channel, cell});
}

void putBigEndian16(std::vector<uint8_t>& image, std::size_t offset, uint16_t value) {
    image[offset] = static_cast<uint8_t>(value >> 8);
    image[offset + 1] = static_cast<uint8_t>(value & 0xFF);
}

// Sample bytes that differ from sample to sample and swing through the whole signed range, so
// that a wrong read position or volume shows up in the output.
int8_t sampleByte(int sample, std::size_t index) {
    const unsigned phase = static_cast<unsigned>(index * (sample + 3) * 7 + sample * 29);
    return static_cast<int8_t>(static_cast<uint8_t>(phase & 0xFF));
}

std::vector<uint8_t> assembleModule(const ModuleDraft& draft) {
    std::vector<uint8_t> image(headerBytes, 0);
    const char title[] = "fuzz seed";
    std::memcpy(image.data(), title, sizeof title - 1);

    for (int i = 0; i < sampleSlots; ++i) {
        const SampleHeader& sample = draft.samples[i];
        const std::size_t at = sampleHeaderOffset + i * sampleHeaderBytes;
        image[at] = static_cast<uint8_t>('a' + i % 26);
        putBigEndian16(image, at + 22, sample.lengthWords);
        image[at + 24] = sample.finetune;
        image[at + 25] = sample.volume;
        putBigEndian16(image, at + 26, sample.loopStartWords);
        putBigEndian16(image, at + 28, sample.loopLengthWords);
    }
    image[songLengthOffset] = draft.songLength;
    image[restartOffset] = 127;  // never read by the player; a non-zero value shows that
    std::copy(draft.orders.begin(), draft.orders.end(), image.begin() + orderTableOffset);
    std::memcpy(image.data() + signatureOffset, draft.signature.data(), 4);

    const int patternCount = 1 + *std::max_element(draft.orders.begin(), draft.orders.end());
    const std::size_t rowBytes = static_cast<std::size_t>(draft.channelCount) * 4;
    image.resize(headerBytes + patternCount * rowsPerPattern * rowBytes, 0);
    for (const PlacedCell& placed : draft.cells) {
        if (placed.pattern >= patternCount || placed.row >= rowsPerPattern ||
            placed.channel >= draft.channelCount)
            continue;
        const Cell& cell = placed.cell;
        const std::size_t at = headerBytes +
                               (placed.pattern * rowsPerPattern + placed.row) * rowBytes +
                               placed.channel * 4;
        image[at] = static_cast<uint8_t>((cell.instrument & 0xF0) | ((cell.period >> 8) & 0x0F));
        image[at + 1] = static_cast<uint8_t>(cell.period & 0xFF);
        image[at + 2] =
            static_cast<uint8_t>(((cell.instrument & 0x0F) << 4) | (cell.effect & 0x0F));
        image[at + 3] = cell.param;
    }

    for (int i = 0; i < sampleSlots; ++i) {
        const std::size_t bytes = draft.samples[i].lengthWords * std::size_t{2};
        for (std::size_t k = 0; k < bytes; ++k)
            image.push_back(static_cast<uint8_t>(sampleByte(i, k)));
    }
    return image;
}

// Every effect and sub-effect that does not move the song position, with parameters that reach
// their memories, limits and random waveforms.
struct EffectUse {
    uint8_t effect;
    uint8_t param;
};
constexpr EffectUse tickEffects[] = {
    {0x0, 0x37}, {0x0, 0xF1}, {0x1, 0x03}, {0x1, 0xFF}, {0x2, 0x05}, {0x2, 0xFF}, {0x3, 0x08},
    {0x3, 0x00}, {0x4, 0x48}, {0x4, 0x00}, {0x4, 0xFF}, {0x5, 0x21}, {0x5, 0x0F}, {0x6, 0x0F},
    {0x6, 0x30}, {0x7, 0x6A}, {0x7, 0xFF}, {0x8, 0x80}, {0x9, 0x01}, {0x9, 0x00}, {0x9, 0xFF},
    {0xA, 0xF0}, {0xA, 0x0F}, {0xA, 0x1F}, {0xC, 0x50}, {0xC, 0x20}, {0xC, 0x00}, {0xE, 0x01},
    {0xE, 0x13}, {0xE, 0x24}, {0xE, 0x31}, {0xE, 0x41}, {0xE, 0x42}, {0xE, 0x43}, {0xE, 0x47},
    {0xE, 0x53}, {0xE, 0x5F}, {0xE, 0x71}, {0xE, 0x72}, {0xE, 0x73}, {0xE, 0x86}, {0xE, 0x90},
    {0xE, 0x92}, {0xE, 0xA4}, {0xE, 0xAF}, {0xE, 0xB8}, {0xE, 0xBF}, {0xE, 0xC0}, {0xE, 0xC2},
    {0xE, 0xD0}, {0xE, 0xD1}, {0xE, 0xD4}, {0xE, 0xE1}, {0xE, 0xF3}, {0x0, 0x00}, {0xA, 0x00},
};
constexpr int tickEffectCount = sizeof tickEffects / sizeof tickEffects[0];

// Amiga periods across the usual three octaves, plus the extremes a 12-bit field allows.
constexpr uint16_t notePeriods[] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428,
                                    404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226, 214, 202,
                                    190, 180, 170, 160, 151, 143, 135, 127, 120, 113, 1,   4095};
constexpr int notePeriodCount = sizeof notePeriods / sizeof notePeriods[0];

// Fills rows first..last of a pattern with notes, bare instrument numbers and effects taken from
// the tables above in a pattern that differs per channel and per variant.
void fillRows(ModuleDraft& draft, int pattern, int first, int last, int instrumentsUsed,
              int variant) {
    for (int row = first; row <= last; ++row) {
        for (int channel = 0; channel < draft.channelCount; ++channel) {
            const int k = row * draft.channelCount + channel + variant * 7;
            Cell cell{};
            if ((row + channel) % 3 == 0) {
                cell.period = notePeriods[(k * 5) % notePeriodCount];
                cell.instrument = static_cast<uint8_t>(1 + k % instrumentsUsed);
            } else if (k % 4 == 0) {
                cell.instrument = static_cast<uint8_t>(1 + (k * 3) % instrumentsUsed);
            }
            const EffectUse use = tickEffects[(k * 11 + variant) % tickEffectCount];
            cell.effect = use.effect;
            cell.param = use.param;
            putCell(draft, pattern, row, channel, cell);
        }
    }
}

// Sample headers of every kind the image reader distinguishes: one-shot, looped as a whole,
// cut at the loop end, loop reaching past the end, empty, and a default volume above 64.
void putOrdinarySamples(ModuleDraft& draft) {
    draft.samples[0] = {64, 0x00, 64, 0, 1};
    draft.samples[1] = {32, 0x03, 48, 0, 32};
    draft.samples[2] = {100, 0x0F, 40, 60, 30};
    draft.samples[3] = {100, 0xF8, 70, 120, 30};
    draft.samples[4] = {0, 0x00, 64, 0, 0};
    draft.samples[5] = {12, 0x07, 255, 2, 4};
}
constexpr int ordinarySampleCount = 6;

// Speed 1 at tempo 255 makes a row last 432 frames, so a few seconds of rendering walk through
// hundreds of rows and reach the jumps.
void putFastStart(ModuleDraft& draft, int pattern) {
    putCell(draft, pattern, 0, 0, {1, 428, 0xF, 0x01});
    putCell(draft, pattern, 0, 1, {2, 404, 0xF, 0xFF});
}

SeedModule namedSeed(const char* name, std::vector<uint8_t> image) {
    return SeedModule{name, std::move(image)};
}

// Four channels, four orders: a pattern loop, speed, tempo and pattern delays, a break, a jump
// together with a break, and a break to row 0x5F, which names a row past the pattern's 64.
ModuleDraft effectsModule() {
    ModuleDraft draft = startDraft("M.K.", 4, {0, 1, 2, 3});
    putOrdinarySamples(draft);
    fillRows(draft, 0, 1, 63, ordinarySampleCount, 0);
    fillRows(draft, 1, 1, 63, ordinarySampleCount, 1);
    fillRows(draft, 2, 1, 63, ordinarySampleCount, 2);
    fillRows(draft, 3, 0, 63, ordinarySampleCount, 3);
    putFastStart(draft, 0);
    putCell(draft, 0, 8, 3, {0, 0, 0xE, 0x60});
    putCell(draft, 0, 12, 3, {0, 0, 0xE, 0x62});
    putCell(draft, 0, 40, 2, {0, 0, 0xD, 0x10});
    putCell(draft, 1, 0, 0, {1, 428, 0xF, 0x03});
    putCell(draft, 1, 12, 3, {0, 0, 0xE, 0xE2});
    putCell(draft, 1, 20, 0, {0, 0, 0xB, 0x02});
    putCell(draft, 1, 20, 1, {0, 0, 0xD, 0x05});
    putCell(draft, 2, 5, 0, {3, 214, 0xF, 0x02});
    putCell(draft, 2, 6, 1, {0, 0, 0xF, 0x20});
    putCell(draft, 2, 7, 1, {0, 0, 0xF, 0x00});
    putCell(draft, 2, 8, 1, {0, 0, 0xF, 0xFF});
    putCell(draft, 2, 30, 2, {0, 0, 0xD, 0x5F});
    return draft;
}

// The same musical idea for other channel counts: every row full of notes and effects.
std::vector<uint8_t> denseModule(const char* signature, int channelCount, int variant) {
    ModuleDraft draft = startDraft(signature, channelCount, {0, 1});
    putOrdinarySamples(draft);
    fillRows(draft, 0, 1, 63, ordinarySampleCount, variant);
    fillRows(draft, 1, 0, 63, ordinarySampleCount, variant + 1);
    putFastStart(draft, 0);
    putCell(draft, 0, 24, channelCount - 1, {0, 0, 0xD, 0x00});
    putCell(draft, 1, 30, 0, {0, 0, 0xF, 0x02});
    return assembleModule(draft);
}

// Position changes at their limits: a jump past the song length, breaks to rows 0x64, 0xFF and
// 0x5E, a jump and a break in one row, a long pattern loop, and an order entry beyond the song
// length that still counts for the pattern count.
std::vector<uint8_t> jumpsModule() {
    ModuleDraft draft = startDraft("M!K!", 4, {0, 1, 0});
    draft.orders[127] = 3;
    putOrdinarySamples(draft);
    fillRows(draft, 0, 1, 63, ordinarySampleCount, 4);
    fillRows(draft, 1, 1, 63, ordinarySampleCount, 5);
    putFastStart(draft, 0);
    putCell(draft, 0, 2, 3, {0, 0, 0xE, 0x60});
    putCell(draft, 0, 3, 3, {0, 0, 0xE, 0x6F});
    putCell(draft, 0, 6, 2, {0, 0, 0xD, 0x64});
    putCell(draft, 1, 0, 0, {0, 0, 0xD, 0x15});
    putCell(draft, 1, 0, 1, {0, 0, 0xB, 0x02});
    putCell(draft, 0, 20, 2, {0, 0, 0xD, 0xFF});
    putCell(draft, 1, 16, 2, {0, 0, 0xB, 0x7F});
    putCell(draft, 1, 17, 2, {0, 0, 0xD, 0x5E});
    return assembleModule(draft);
}

// Sample headers whose loop fields wrap or reach far beyond the sample, and sample offsets far
// past short samples: the reads that could leave the image.
std::vector<uint8_t> loopEdgesModule() {
    ModuleDraft draft = startDraft("M.K.", 4, {0});
    draft.samples[0] = {8, 0, 64, 0xFFFF, 2};       // loop end wraps to word 1: one-shot
    draft.samples[1] = {8, 0, 64, 0xFFFF, 0xFFFF};  // loop end far past the sample
    draft.samples[2] = {8, 0, 64, 4, 0xFFFE};  // loop end wraps to word 2, loop longer than that
    draft.samples[3] = {4, 0, 64, 3, 40};      // loop reaches past the end
    draft.samples[4] = {2, 0, 64, 0, 2};       // tiny looped sample for big offsets
    draft.samples[5] = {1, 0, 64, 0, 0};
    putFastStart(draft, 0);
    for (int row = 1; row < rowsPerPattern; ++row) {
        for (int channel = 0; channel < 4; ++channel) {
            const int k = row * 4 + channel;
            const uint8_t offsets[] = {0x00, 0x01, 0x10, 0xFF};
            putCell(draft, 0, row, channel,
                    {static_cast<uint8_t>(1 + k % 6), notePeriods[k % notePeriodCount], 0x9,
                     offsets[k % 4]});
        }
    }
    return assembleModule(draft);
}

// Byte 950 says 255 orders although the table holds 128: with a break on every row the position
// walks through order indices past the table.
std::vector<uint8_t> longSongModule() {
    ModuleDraft draft = startDraft("M.K.", 4, {0, 1});
    draft.songLength = 255;
    putOrdinarySamples(draft);
    fillRows(draft, 0, 1, 63, ordinarySampleCount, 6);
    putFastStart(draft, 0);
    for (int row = 0; row < rowsPerPattern; ++row) putCell(draft, 0, row, 3, {0, 0, 0xD, 0x00});
    for (int row = 0; row < rowsPerPattern; ++row) putCell(draft, 1, row, 3, {0, 0, 0xD, 0x00});
    return assembleModule(draft);
}

// A pattern delay in every channel of one row: the delays multiply, so eight EEF at speed 6
// ask for 6 x 16^8 ticks, more than 32 bits hold.
std::vector<uint8_t> stackedDelaysModule() {
    ModuleDraft draft = startDraft("FLT8", 8, {0});
    putOrdinarySamples(draft);
    for (int channel = 0; channel < 8; ++channel)
        putCell(draft, 0, 0, channel, {1, 428, 0xE, 0xEF});
    return assembleModule(draft);
}

// Pattern loops counted in two channels of one row, once with equal and once with different
// counts, at one tick a row: counted twice, they would undo each other and hold the song on
// these rows for ever.
std::vector<uint8_t> loopInTwoChannelsModule() {
    ModuleDraft draft = startDraft("M.K.", 4, {0, 1});
    putOrdinarySamples(draft);
    putCell(draft, 0, 0, 0, {1, 428, 0xF, 0x01});
    putCell(draft, 0, 2, 0, {0, 0, 0xE, 0x61});
    putCell(draft, 0, 2, 1, {0, 0, 0xE, 0x61});
    putCell(draft, 1, 0, 2, {0, 0, 0xE, 0x60});
    putCell(draft, 1, 3, 2, {0, 0, 0xE, 0x62});
    putCell(draft, 1, 3, 3, {0, 0, 0xE, 0x63});
    return assembleModule(draft);
}

// Portamento down held on a pattern that jumps to itself at 31 ticks a row: without a limit the
// period would leave the 32-bit range after some 8.7 million ticks.
std::vector<uint8_t> endlessPortamentoDownModule() {
    ModuleDraft draft = startDraft("M.K.", 4, {0});
    putOrdinarySamples(draft);
    putCell(draft, 0, 0, 0, {2, 856, 0x2, 0xFF});
    putCell(draft, 0, 0, 1, {0, 0, 0xF, 0x1F});
    for (int row = 1; row < rowsPerPattern; ++row) putCell(draft, 0, row, 0, {0, 0, 0x2, 0xFF});
    putCell(draft, 0, rowsPerPattern - 1, 1, {0, 0, 0xB, 0x00});
    return assembleModule(draft);
}

// Portamento up below period 0 on a looped sample whose bytes are all 100: the step falls to 0
// and the channel must fall silent, not hold the value.
std::vector<uint8_t> portamentoUpToZeroModule() {
    ModuleDraft draft = startDraft("M.K.", 4, {0});
    draft.samples[0] = {16, 0x00, 64, 0, 16};
    putCell(draft, 0, 0, 0, {1, 113, 0x1, 0xFF});
    std::vector<uint8_t> image = assembleModule(draft);
    std::fill(image.end() - 2 * draft.samples[0].lengthWords, image.end(), uint8_t{100});
    return image;
}

// Song length 0, no samples, and only empty cells.
std::vector<uint8_t> emptySongModule() {
    ModuleDraft draft = startDraft("M.K.", 4, {});
    return assembleModule(draft);
}

std::vector<uint8_t> withSignature(std::vector<uint8_t> image, const char* signature) {
    std::memcpy(image.data() + signatureOffset, signature, 4);
    return image;
}

std::vector<uint8_t> truncatedTo(std::vector<uint8_t> image, std::size_t size) {
    image.resize(std::min(size, image.size()));
    return image;
}

}  // namespace

std::vector<SeedModule> buildSeedModules() {
    const std::vector<uint8_t> effects = assembleModule(effectsModule());
    std::vector<SeedModule> seeds;
    seeds.push_back(namedSeed("effects-4ch.mod", effects));
    seeds.push_back(namedSeed("effects-8ch.mod", denseModule("FLT8", 8, 1)));
    seeds.push_back(namedSeed("odd-3ch.mod", denseModule("3CHN", 3, 2)));
    seeds.push_back(namedSeed("odd-5ch.mod", denseModule("5CHN", 5, 3)));
    seeds.push_back(namedSeed("single-1ch.mod", denseModule("1CHN", 1, 4)));
    seeds.push_back(namedSeed("wide-31ch.mod", denseModule("31CH", 31, 5)));
    seeds.push_back(namedSeed("jumps.mod", jumpsModule()));
    seeds.push_back(namedSeed("loop-edges.mod", loopEdgesModule()));
    seeds.push_back(namedSeed("long-song.mod", longSongModule()));
    seeds.push_back(namedSeed("stacked-delays.mod", stackedDelaysModule()));
    seeds.push_back(namedSeed("loop-in-two-channels.mod", loopInTwoChannelsModule()));
    seeds.push_back(namedSeed("endless-portamento-down.mod", endlessPortamentoDownModule()));
    seeds.push_back(namedSeed("portamento-up-to-zero.mod", portamentoUpToZeroModule()));
    seeds.push_back(namedSeed("empty-song.mod", emptySongModule()));
    seeds.push_back(namedSeed("cut-in-signature.mod", truncatedTo(effects, signatureOffset + 2)));
    seeds.push_back(namedSeed("cut-in-patterns.mod", truncatedTo(effects, headerBytes + 100)));
    seeds.push_back(namedSeed("cut-in-samples.mod", truncatedTo(effects, effects.size() - 37)));
    seeds.push_back(namedSeed("unknown-signature.mod", withSignature(effects, "ABCD")));
    seeds.push_back(namedSeed("too-many-channels.mod", withSignature(effects, "32CH")));
    return seeds;
}
