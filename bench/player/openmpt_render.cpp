// Renders a module with libopenmpt at 44100 Hz, 16-bit stereo, default settings, in calls of
// 1024 frames, and throws the samples away: the reference side of callgrind.sh.
//
//   openmpt_render FILE FRAMES
#include <libopenmpt/libopenmpt.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: openmpt_render FILE FRAMES\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    if (!file && !file.eof()) {
        std::fprintf(stderr, "openmpt_render: cannot read %s\n", argv[1]);
        return 2;
    }
    openmpt::module module(bytes.data(), bytes.size());
    module.set_repeat_count(-1);
    const long long frames = std::atoll(argv[2]);
    std::vector<short> out(2 * 1024);
    long long checksum = 0;
    for (long long done = 0; done < frames;) {
        const long long count = frames - done < 1024 ? frames - done : 1024;
        const std::size_t got =
            module.read_interleaved_stereo(44100, static_cast<std::size_t>(count), out.data());
        if (got == 0) break;
        checksum += out[0];
        done += static_cast<long long>(got);
    }
    return checksum == 0x7FFFFFFFFFFFLL ? 3 : 0;  // keeps the samples observable
}
