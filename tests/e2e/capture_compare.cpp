// Compares what the sound server captured with the reference rendering of the same module.
//   capture_compare CAPTURE.raw REFERENCE.wav SECONDS
// Both are 16-bit stereo at 44100 Hz (the WAV with its 44-byte header). Each is aligned on its
// first non-zero frame, so the silence the sink played before the stream started does not
// count; from there SECONDS worth of frames must be identical: no frame lost, doubled or altered.
// Exit status: 0 identical, 1 different, 2 the capture does not hold enough frames yet, 3 usage
// or unreadable files.
//   capture_compare --found CAPTURE.raw REFERENCE.wav
// For a capture that holds the song from anywhere (a sound server that came back after a
// restart, one killed in the middle): the reference frame where the capture's sound starts is
// found by an exact match of its first foundFrames frames, and every captured frame from there
// to the capture's last non-zero one must be the reference's. Prints "found at FRAME, COUNT
// frames identical"; status 0 identical, 1 not found or different, 2 no sound captured yet.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr long framesPerSecond = 44100;
constexpr size_t wavHeaderBytes = 44;

bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    uint8_t chunk[65536];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    std::fclose(file);
    return true;
}

// One frame is 4 bytes: left and right 16-bit samples.
size_t firstNonZeroFrame(const uint8_t* data, size_t frameCount) {
    for (size_t frame = 0; frame < frameCount; ++frame) {
        uint32_t value;
        std::memcpy(&value, data + frame * 4, 4);
        if (value != 0) return frame;
    }
    return frameCount;
}

int16_t sample(const uint8_t* data, size_t frame, int channel) {
    size_t at = frame * 4 + static_cast<size_t>(channel) * 2;
    return static_cast<int16_t>(data[at] | data[at + 1] << 8);
}

size_t lastNonZeroFrame(const uint8_t* data, size_t frameCount) {
    for (size_t frame = frameCount; frame > 0; --frame) {
        uint32_t value;
        std::memcpy(&value, data + (frame - 1) * 4, 4);
        if (value != 0) return frame - 1;
    }
    return frameCount;
}

// A tenth of a second: no two places of the song sound the same for that long.
constexpr size_t foundFrames = framesPerSecond / 10;

int compareFound(const std::vector<uint8_t>& capture, const uint8_t* ref, size_t refFrames) {
    const size_t capFrames = capture.size() / 4;
    const size_t capStart = firstNonZeroFrame(capture.data(), capFrames);
    if (capStart + foundFrames > capFrames) return 2;
    const size_t capEnd = lastNonZeroFrame(capture.data(), capFrames) + 1;
    const uint8_t* cap = capture.data() + capStart * 4;
    for (size_t at = 0; at + foundFrames <= refFrames; ++at) {
        if (std::memcmp(ref + at * 4, cap, foundFrames * 4) != 0) continue;
        const size_t count = capEnd - capStart;
        if (at + count > refFrames) {
            std::fprintf(stderr, "capture_compare: the reference is too short for the capture\n");
            return 1;
        }
        for (size_t frame = 0; frame < count; ++frame) {
            if (std::memcmp(cap + frame * 4, ref + (at + frame) * 4, 4) == 0) continue;
            std::fprintf(stderr,
                         "capture_compare: found at reference frame %zu; captured frame %zu "
                         "after it differs (%.3f s)\n",
                         at, frame, static_cast<double>(frame) / framesPerSecond);
            return 1;
        }
        std::printf("found at %zu, %zu frames identical\n", at, count);
        return 0;
    }
    std::fprintf(stderr, "capture_compare: the capture's sound is nowhere in the reference\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--found") == 0) {
        std::vector<uint8_t> capture, reference;
        if (!readFile(argv[2], capture) || !readFile(argv[3], reference) ||
            reference.size() < wavHeaderBytes) {
            std::fprintf(stderr, "capture_compare: cannot read the capture or the reference WAV\n");
            return 3;
        }
        return compareFound(capture, reference.data() + wavHeaderBytes,
                            (reference.size() - wavHeaderBytes) / 4);
    }
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: capture_compare CAPTURE.raw REFERENCE.wav SECONDS | --found "
                     "CAPTURE.raw REFERENCE.wav\n");
        return 3;
    }
    std::vector<uint8_t> capture, reference;
    if (!readFile(argv[1], capture) || !readFile(argv[2], reference) ||
        reference.size() < wavHeaderBytes || std::memcmp(reference.data(), "RIFF", 4) != 0) {
        std::fprintf(stderr, "capture_compare: cannot read the capture or the reference WAV\n");
        return 3;
    }
    size_t wantedFrames = static_cast<size_t>(std::atol(argv[3]) * framesPerSecond);
    const uint8_t* ref = reference.data() + wavHeaderBytes;
    size_t refFrames = (reference.size() - wavHeaderBytes) / 4;
    size_t capFrames = capture.size() / 4;

    size_t refStart = firstNonZeroFrame(ref, refFrames);
    if (refStart + wantedFrames > refFrames) {
        std::fprintf(stderr, "capture_compare: the reference holds fewer than %s s of sound\n",
                     argv[3]);
        return 3;
    }
    size_t capStart = firstNonZeroFrame(capture.data(), capFrames);
    if (capStart + wantedFrames > capFrames) return 2;

    const uint8_t* cap = capture.data() + capStart * 4;
    ref += refStart * 4;
    for (size_t frame = 0; frame < wantedFrames; ++frame) {
        if (std::memcmp(cap + frame * 4, ref + frame * 4, 4) == 0) continue;
        std::fprintf(stderr,
                     "capture_compare: frame %zu after the start differs (%.3f s): captured "
                     "(%d, %d), reference (%d, %d); sound starts at capture frame %zu, "
                     "reference frame %zu\n",
                     frame, static_cast<double>(frame) / framesPerSecond, sample(cap, frame, 0),
                     sample(cap, frame, 1), sample(ref, frame, 0), sample(ref, frame, 1), capStart,
                     refStart);
        return 1;
    }
    std::printf(
        "capture_compare: %zu frames identical (capture from frame %zu, reference "
        "from frame %zu)\n",
        wantedFrames, capStart, refStart);
    return 0;
}
