// Assembles small modules in memory for the player tests: a header with 31 sample headers, an
// order table, patterns of 64 rows and the sample bytes, laid out as a module file is.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

struct TestSample {
    std::vector<int8_t> bytes;  // even length; the header stores it in words
    uint8_t finetune = 0;
    uint8_t volume = 64;
    uint16_t loopStartWords = 0;
    uint16_t loopLengthWords = 1;  // 1 = no loop, as trackers store it
};

struct TestModule {
    char signature[5] = "M.K.";
    int32_t channelCount = 4;
    std::vector<uint8_t> orders{0};
    int32_t songLength = -1;                     // -1: orders.size()
    std::vector<std::vector<uint8_t>> patterns;  // 64 x channelCount x 4 bytes each
    std::vector<TestSample> samples;             // samples 1, 2, ... (up to 31)
};

inline int32_t addPattern(TestModule& module) {
    module.patterns.emplace_back(64 * module.channelCount * 4, 0);
    return static_cast<int32_t>(module.patterns.size()) - 1;
}

// Writes one cell: instrument 0..255, period 0..4095, effect 0..15 and its parameter.
inline void setCell(TestModule& module, int32_t pattern, int32_t row, int32_t channel,
                    int32_t instrument, int32_t period, int32_t effect = 0, int32_t param = 0) {
    uint8_t* cell = &module.patterns[pattern][(row * module.channelCount + channel) * 4];
    cell[0] = static_cast<uint8_t>((instrument & 0xF0) | ((period >> 8) & 0x0F));
    cell[1] = static_cast<uint8_t>(period & 0xFF);
    cell[2] = static_cast<uint8_t>(((instrument & 0x0F) << 4) | (effect & 0x0F));
    cell[3] = static_cast<uint8_t>(param);
}

inline void setEffect(TestModule& module, int32_t pattern, int32_t row, int32_t channel,
                      int32_t effect, int32_t param) {
    setCell(module, pattern, row, channel, 0, 0, effect, param);
}

// A sample of `words` words, every byte `value`, looping as given.
inline TestSample constantSample(int32_t words, int8_t value, uint16_t loopStart = 0,
                                 uint16_t loopLength = 1) {
    TestSample sample;
    sample.bytes.assign(2 * words, value);
    sample.loopStartWords = loopStart;
    sample.loopLengthWords = loopLength;
    return sample;
}

// A sample whose byte n is n modulo 128 (so the play position can be read back from the output).
inline TestSample rampSample(int32_t words, uint16_t loopStart = 0, uint16_t loopLength = 1) {
    TestSample sample;
    for (int32_t n = 0; n < 2 * words; ++n) sample.bytes.push_back(static_cast<int8_t>(n % 128));
    sample.loopStartWords = loopStart;
    sample.loopLengthWords = loopLength;
    return sample;
}

inline std::vector<uint8_t> buildModule(const TestModule& module) {
    std::vector<uint8_t> image(1084, 0);
    std::memcpy(image.data(), "test module", 11);
    for (std::size_t i = 0; i < module.samples.size() && i < 31; ++i) {
        const TestSample& s = module.samples[i];
        uint8_t* header = &image[20 + 30 * i];
        const uint32_t words = static_cast<uint32_t>(s.bytes.size() / 2);
        header[22] = static_cast<uint8_t>(words >> 8);
        header[23] = static_cast<uint8_t>(words);
        header[24] = s.finetune;
        header[25] = s.volume;
        header[26] = static_cast<uint8_t>(s.loopStartWords >> 8);
        header[27] = static_cast<uint8_t>(s.loopStartWords);
        header[28] = static_cast<uint8_t>(s.loopLengthWords >> 8);
        header[29] = static_cast<uint8_t>(s.loopLengthWords);
    }
    image[950] =
        static_cast<uint8_t>(module.songLength >= 0 ? module.songLength : module.orders.size());
    for (std::size_t i = 0; i < module.orders.size() && i < 128; ++i)
        image[952 + i] = module.orders[i];
    std::memcpy(&image[1080], module.signature, 4);
    uint32_t patternCount = 0;
    for (int i = 952; i < 1080; ++i) patternCount = std::max<uint32_t>(patternCount, image[i] + 1u);
    for (uint32_t p = 0; p < patternCount; ++p) {
        if (p < module.patterns.size())
            image.insert(image.end(), module.patterns[p].begin(), module.patterns[p].end());
        else
            image.resize(image.size() + 64 * module.channelCount * 4, 0);
    }
    for (const TestSample& s : module.samples)
        for (int8_t b : s.bytes) image.push_back(static_cast<uint8_t>(b));
    return image;
}
