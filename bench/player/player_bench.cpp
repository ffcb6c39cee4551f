// mixFrames over 60 seconds of a 4-channel module: the shipped song when the build has it,
// and a busy synthetic module (four looping voices with notes and effects on every row).
// The figure to read is seconds_per_frame (shown with an SI prefix: 4.8n is 4.8 ns).
#include "player/module_player.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "embedded_assets.h"

namespace {

constexpr int32_t framesPerRun = 60 * 44100;
constexpr int32_t callFrames = 1024;  // about what the sound server asks for per write

// Four looping samples and a pattern with notes and effects in every channel on every row.
std::vector<uint8_t> makeBusyModule() {
    std::vector<uint8_t> image(1084 + 64 * 4 * 4, 0);
    const int32_t sampleWords = 512;
    for (int s = 0; s < 4; ++s) {
        uint8_t* header = &image[20 + 30 * s];
        header[22] = sampleWords >> 8;
        header[23] = sampleWords & 0xFF;
        header[25] = 48;
        header[28] = sampleWords >> 8;  // loop over the whole sample
        header[29] = sampleWords & 0xFF;
    }
    image[950] = 1;
    std::memcpy(&image[1080], "M.K.", 4);
    const uint8_t effects[8][2] = {{0x0, 0x37}, {0x4, 0x46}, {0xA, 0x02}, {0x1, 0x01},
                                   {0x7, 0x34}, {0x3, 0x08}, {0xC, 0x30}, {0x6, 0x10}};
    for (int row = 0; row < 64; ++row)
        for (int c = 0; c < 4; ++c) {
            uint8_t* cell = &image[1084 + (row * 4 + c) * 4];
            const int32_t period = 200 + (row * 37 + c * 91) % 600;
            const int32_t instrument = c + 1;
            const uint8_t* effect = effects[(row + c) % 8];
            cell[0] = static_cast<uint8_t>((instrument & 0xF0) | (period >> 8));
            cell[1] = static_cast<uint8_t>(period & 0xFF);
            cell[2] = static_cast<uint8_t>(((instrument & 0x0F) << 4) | effect[0]);
            cell[3] = effect[1];
        }
    for (int s = 0; s < 4; ++s)
        for (int n = 0; n < 2 * sampleWords; ++n)
            image.push_back(static_cast<uint8_t>((n * (s + 3)) % 256 - 128));
    return image;
}

// Renders 60 seconds in calls of callFrames frames, restarting the song for each run.
void renderSixtySeconds(benchmark::State& state, const uint8_t* image, std::size_t size) {
    std::vector<int16_t> out(2 * callFrames);
    ModulePlayer player{};
    for (auto _ : state) {
        if (!fillModulePlayer(player, image, size)) {
            state.SkipWithError("module refused");
            return;
        }
        for (int32_t done = 0; done < framesPerRun; done += callFrames) {
            mixFrames(player, out.data(), callFrames);
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    const double frames =
        static_cast<double>(state.iterations()) * (framesPerRun / callFrames) * callFrames;
    state.counters["seconds_per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SyntheticModule(benchmark::State& state) {
    const std::vector<uint8_t> image = makeBusyModule();
    renderSixtySeconds(state, image.data(), image.size());
}
BENCHMARK(BM_SyntheticModule)->Unit(benchmark::kMillisecond);

void BM_ShippedSong(benchmark::State& state) {
    renderSixtySeconds(state, moduleImage, moduleImageSize);
}
BENCHMARK(BM_ShippedSong)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
