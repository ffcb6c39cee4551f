// Runs the fuzz entry point without libFuzzer: over every seed module, then over each file
// named on the command line (a directory stands for the files in it). The test suite runs it
// over the seeds and the shipped song, so the asan-ubsan build checks them on every test run,
// and a crash file that the fuzzer saved can be replayed under g++ or a debugger.
//   fuzz_player_replay [FILE|DIR...]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "seed_modules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

bool replayFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    std::printf("replaying %s (%zu bytes)\n", path.c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    for (const SeedModule& seed : buildSeedModules()) {
        std::printf("replaying seed %s (%zu bytes)\n", seed.name.c_str(), seed.image.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(seed.image.data(), seed.image.size());
    }
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path, error))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files)
                if (!replayFile(file)) {
                    std::fprintf(stderr, "fuzz_player_replay: cannot read %s\n", file.c_str());
                    return 2;
                }
        } else if (!replayFile(path)) {
            std::fprintf(stderr, "fuzz_player_replay: cannot read %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("all inputs played without a fault\n");
    return 0;
}
