// modrender: plays a module through the project's own player, offline.
//
//   modrender [--module FILE] [--seconds S | --frames N] [--chunk N] [--wav OUT.wav] [--positions]
//
// Renders as the program does, through the render path that notes where each row starts, in
// calls of --chunk frames (default 1024). --wav writes the frames as 16-bit stereo 44100 Hz WAV;
// --positions prints "FRAME ORDER ROW" for every row start as it is noted, FRAME being the
// output frame that ran the row's first tick. Without --module the embedded song is played
// (when the build has one). Exit status: 0 done, 1 unsupported module, 2 usage error or a file
// that cannot be read or written.
#include "player/module_player.h"
#include "player/row_starts.h"
#include "row_listing.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "embedded_assets.h"

namespace {

constexpr int32_t outputRate = 44100;
constexpr int64_t defaultFrames = 60 * int64_t{outputRate};
constexpr int32_t defaultChunk = 1024;
constexpr const char* usage =
    "usage: modrender [--module FILE] [--seconds S | --frames N] [--chunk N] [--wav OUT.wav] "
    "[--positions]";

struct Options {
    const char* modulePath = nullptr;
    const char* wavPath = nullptr;
    int64_t frames = defaultFrames;
    int32_t chunk = defaultChunk;
    bool positions = false;
};

bool parseCount(const char* text, int64_t limit, int64_t& value) {
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < 0 || parsed > limit) return false;
    value = parsed;
    return true;
}

bool parseSeconds(const char* text, int64_t& frames) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(seconds >= 0) || seconds > 1e6) return false;
    frames = std::llround(seconds * outputRate);
    return true;
}

// Returns false after printing a message when the arguments are unusable.
bool parseOptions(int argc, char** argv, Options& options) {
    bool lengthGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        int64_t count = 0;
        if (std::strcmp(arg, "--positions") == 0) {
            options.positions = true;
        } else if (std::strcmp(arg, "--module") == 0 && hasValue) {
            options.modulePath = argv[++i];
        } else if (std::strcmp(arg, "--wav") == 0 && hasValue) {
            options.wavPath = argv[++i];
        } else if ((std::strcmp(arg, "--seconds") == 0 || std::strcmp(arg, "--frames") == 0) &&
                   hasValue) {
            const bool seconds = arg[2] == 's';
            if (lengthGiven) {
                std::fprintf(stderr, "modrender: give --seconds or --frames once\n");
                return false;
            }
            lengthGiven = true;
            if (seconds ? !parseSeconds(argv[++i], options.frames)
                        : !parseCount(argv[++i], int64_t{1} << 40, options.frames)) {
                std::fprintf(stderr, "modrender: bad length '%s'\n", argv[i]);
                return false;
            }
        } else if (std::strcmp(arg, "--chunk") == 0 && hasValue) {
            if (!parseCount(argv[++i], 1 << 24, count) || count < 1) {
                std::fprintf(stderr, "modrender: bad chunk size '%s'\n", argv[i]);
                return false;
            }
            options.chunk = static_cast<int32_t>(count);
        } else {
            std::fprintf(stderr, "%s\n", usage);
            return false;
        }
    }
    return true;
}

bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    uint8_t buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

void putLittleEndian(std::FILE* file, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file);
}

void writeWavHeader(std::FILE* file, int64_t frames) {
    const uint32_t dataBytes = static_cast<uint32_t>(frames * 4);
    std::fwrite("RIFF", 1, 4, file);
    putLittleEndian(file, 36 + dataBytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, file);
    putLittleEndian(file, 16, 4);              // format chunk size
    putLittleEndian(file, 1, 2);               // PCM
    putLittleEndian(file, 2, 2);               // channels
    putLittleEndian(file, outputRate, 4);      // frames per second
    putLittleEndian(file, outputRate * 4, 4);  // bytes per second
    putLittleEndian(file, 4, 2);               // bytes per frame
    putLittleEndian(file, 16, 2);              // bits per sample
    std::fwrite("data", 1, 4, file);
    putLittleEndian(file, dataBytes, 4);
}

void writeSamples(std::FILE* file, const int16_t* samples, int32_t count) {
    for (int32_t i = 0; i < count; ++i) putLittleEndian(file, static_cast<uint16_t>(samples[i]), 2);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return 2;

    std::vector<uint8_t> fileBytes;
    const uint8_t* image = nullptr;
    std::size_t imageSize = 0;
    if (options.modulePath != nullptr) {
        if (!readFile(options.modulePath, fileBytes)) {
            std::fprintf(stderr, "modrender: cannot read %s\n", options.modulePath);
            return 2;
        }
        image = fileBytes.data();
        imageSize = fileBytes.size();
    } else {
        image = moduleImage;
        imageSize = moduleImageSize;
    }
    ModulePlayer player{};
    if (!fillModulePlayer(player, image, imageSize)) {
        std::fprintf(stderr, "modrender: unsupported module\n");
        return 1;
    }

    if (options.wavPath != nullptr && options.frames * 4 > 0xFFFFFFFFll - 36) {
        std::fprintf(stderr, "modrender: too long for a WAV file\n");
        return 2;
    }
    std::FILE* wav = nullptr;
    if (options.wavPath != nullptr) {
        wav = std::fopen(options.wavPath, "wb");
        if (wav == nullptr) {
            std::fprintf(stderr, "modrender: cannot write %s\n", options.wavPath);
            return 2;
        }
        writeWavHeader(wav, options.frames);
    }

    std::vector<int16_t> buffer(2 * static_cast<std::size_t>(options.chunk));
    RowStartRing ring{};
    const auto printRowStart = [](int64_t frame, int32_t orderIndex, int32_t row) {
        std::printf("%lld %d %d\n", static_cast<long long>(frame), orderIndex, row);
    };
    int64_t done = 0;
    while (done < options.frames) {
        const auto count = static_cast<int32_t>(
            options.frames - done < options.chunk ? options.frames - done : options.chunk);
        if (options.positions) {
            renderFramesListingRows(player, buffer.data(), count, ring, printRowStart);
        } else {
            renderFramesNotingRows(player, buffer.data(), count, ring);
        }
        if (wav != nullptr) writeSamples(wav, buffer.data(), 2 * count);
        done += count;
    }
    if (wav != nullptr && std::fclose(wav) != 0) {
        std::fprintf(stderr, "modrender: cannot write %s\n", options.wavPath);
        return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 2;
}
