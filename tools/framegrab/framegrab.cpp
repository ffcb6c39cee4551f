// framegrab --size WxH --at SECONDS [--fps N] [--reproducible] --out FILE.png
//           [--at SECONDS --out FILE.png ...]
//
// Replays the show from its start, deterministically and offscreen (show_replay.h), at W x H
// with a simulated clock of N frames per second (60 unless given), and writes the frame at each
// --at time (the k-th --at pairs with the k-th --out) as a PNG picture. --reproducible draws
// with llvmpipe on the golden frames' pinned code path (replay_driver.h), so the pictures are
// those any x86-64 machine makes, byte for byte; without it Mesa draws as it chooses.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "png_file.h"
#include "replay_driver.h"
#include "scenes/show.h"
#include "show_replay.h"

namespace {

struct Capture {
    double seconds = -1.0;
    std::string path;
    int64_t frame = 0;
};

struct Options {
    int32_t width = 0;
    int32_t height = 0;
    int32_t fps = 60;
    bool reproducible = false;
    std::vector<Capture> captures;
};

[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr,
                 "framegrab: %s\n"
                 "usage: framegrab --size WxH --at SECONDS [--fps N] [--reproducible] "
                 "--out FILE.png [--at SECONDS --out FILE.png ...]\n",
                 problem);
    std::exit(2);
}

void parseOptions(int argc, char** argv, Options& options) {
    size_t outs = 0;
    size_t ats = 0;
    for (int i = 1; i < argc; ++i) {
        const char* flag = argv[i];
        if (std::strcmp(flag, "--reproducible") == 0) {
            options.reproducible = true;
            continue;
        }
        if (i + 1 >= argc) usage("every option but --reproducible takes a value");
        const char* value = argv[++i];
        if (std::strcmp(flag, "--size") == 0) {
            if (std::sscanf(value, "%dx%d", &options.width, &options.height) != 2 ||
                options.width <= 0 || options.height <= 0) {
                usage("--size wants WIDTHxHEIGHT");
            }
        } else if (std::strcmp(flag, "--fps") == 0) {
            options.fps = std::atoi(value);
            if (options.fps <= 0) usage("--fps wants a positive whole number");
        } else if (std::strcmp(flag, "--at") == 0) {
            char* end = nullptr;
            const double seconds = std::strtod(value, &end);
            if (end == value || *end != '\0' || seconds < 0.0) usage("--at wants seconds >= 0");
            if (ats >= options.captures.size()) options.captures.resize(ats + 1);
            options.captures[ats++].seconds = seconds;
        } else if (std::strcmp(flag, "--out") == 0) {
            if (outs >= options.captures.size()) options.captures.resize(outs + 1);
            options.captures[outs++].path = value;
        } else {
            usage("unknown option");
        }
    }
    if (options.width == 0) usage("--size is required");
    if (options.captures.empty() || ats != outs) usage("give --at and --out in pairs");
}

Show show;

}  // namespace

int main(int argc, char** argv) {
    Options options;
    parseOptions(argc, argv, options);
    if (options.reproducible) pinReplayDriver(ReplayDriver::llvmpipe);
    if (!openReplayTarget("framegrab", options.width, options.height)) {
        std::fprintf(stderr, "framegrab: cannot create an OpenGL ES 3.0 context\n");
        return 1;
    }
    const std::string renderer = currentRenderer();
    if (options.reproducible &&
        matchRenderer(ReplayDriver::llvmpipe, renderer) != RendererMatch::pinned) {
        std::fprintf(stderr, "framegrab: wanted llvmpipe on its pinned code path, got %s\n",
                     renderer.c_str());
        return 1;
    }
    ShowReplay replay = startReplay(show, options.width, options.height, options.fps);
    for (Capture& capture : options.captures) {
        capture.frame = replayFrameAt(replay, capture.seconds);
    }
    std::sort(options.captures.begin(), options.captures.end(),
              [](const Capture& a, const Capture& b) { return a.frame < b.frame; });

    for (const Capture& capture : options.captures) {
        stepReplayTo(replay, capture.frame);
        if (!writePng(capture.path, readReplayPicture())) {
            std::fprintf(stderr, "framegrab: cannot write %s\n", capture.path.c_str());
            return 1;
        }
        std::printf("%s: frame %lld at %.3f s, order %d row %d, scene %d\n", capture.path.c_str(),
                    static_cast<long long>(capture.frame),
                    static_cast<double>(show.director.timeNow), show.director.orderNow,
                    show.director.nextPictureRowNow, show.director.scene);
    }
    return 0;
}
