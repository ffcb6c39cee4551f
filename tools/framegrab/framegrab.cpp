// framegrab --size WxH --at SECONDS [--fps N] --out FILE.png [--at SECONDS --out FILE.png ...]
//
// Replays the show from its start, deterministically and offscreen: the real director draws
// frame after frame into a framebuffer object of W x H pixels while a simulated clock advances
// 1/N seconds per frame (N = 60 unless given). The song position comes from the real module
// player, which renders exactly 44100 / N audio frames per video frame into a scratch buffer,
// so the position on frame k is that of k / N seconds of delivered audio. The stream counts as
// playing throughout. The frame at each --at time (the k-th --at pairs with the k-th --out) is
// written as a PNG picture.
//
// Frames that are not captured are drawn with a 1 x 1 scissor box: every GL call and every
// state change still happens, but the rasteriser skips almost all fragment work.
#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "embedded_assets.h"
#include "gfx/display_state.h"
#include "offscreen_target.h"
#include "player/module_player.h"
#include "scenes/director.h"
#include "scenes/overlays.h"

namespace {

constexpr int64_t audioFramesPerSecond = 44100;

struct Capture {
    double seconds = -1.0;
    std::string path;
    int64_t frame = 0;
};

struct Options {
    int32_t width = 0;
    int32_t height = 0;
    int32_t fps = 60;
    std::vector<Capture> captures;
};

[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr,
                 "framegrab: %s\n"
                 "usage: framegrab --size WxH --at SECONDS [--fps N] --out FILE.png "
                 "[--at SECONDS --out FILE.png ...]\n",
                 problem);
    std::exit(2);
}

void parseOptions(int argc, char** argv, Options& options) {
    size_t outs = 0;
    size_t ats = 0;
    for (int i = 1; i < argc; ++i) {
        const char* flag = argv[i];
        if (i + 1 >= argc) usage("every option takes a value");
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
    for (Capture& capture : options.captures) {
        capture.frame = std::llround(capture.seconds * options.fps);
    }
}

// The program's start-up from the viewport on, without the audio output.
void startShow(int32_t width, int32_t height) {
    displayState.width = width;
    displayState.height = height;
    displayState.fullscreen = true;
    updateViewport();
    initBadge();
    startMainScene();
    badge.rising = true;
    sceneDirector.overlayOn = false;
    if (!initModulePlayer(moduleImage, moduleImageSize)) {
        std::fprintf(stderr, "framegrab: the embedded module is not supported\n");
        std::exit(1);
    }
}

bool writePng(const std::string& path, int32_t width, int32_t height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up; the picture's run top-down. Alpha is forced opaque: the show
    // never blends, and what the window shows does not depend on it.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    parseOptions(argc, argv, options);
    std::sort(options.captures.begin(), options.captures.end(),
              [](const Capture& a, const Capture& b) { return a.frame < b.frame; });

    displayState.window = openOffscreenTarget("framegrab", options.width, options.height);
    startShow(options.width, options.height);

    const int64_t lastFrame = options.captures.back().frame;
    std::vector<int16_t> scratch(static_cast<size_t>(audioFramesPerSecond / options.fps + 1) * 2);
    int64_t audioRendered = 0;
    size_t next = 0;
    glEnable(GL_SCISSOR_TEST);
    for (int64_t frame = 0; frame <= lastFrame; ++frame) {
        // The song position after exactly frame / fps seconds of audio.
        const int64_t audioTarget = frame * audioFramesPerSecond / options.fps;
        const int32_t audioFrames = static_cast<int32_t>(audioTarget - audioRendered);
        if (audioFrames > 0) {
            std::fill(scratch.begin(), scratch.end(), 0);
            renderFrames(scratch.data(), audioFrames);
            audioRendered = audioTarget;
        }
        const ModulePlayer* player = activePlayer.load(std::memory_order_acquire);
        FrameInputs inputs;
        inputs.time = static_cast<float>(static_cast<double>(frame) / options.fps);
        inputs.playing = true;
        inputs.havePosition = true;
        inputs.orderIndex = player->orderIndex.load(std::memory_order_relaxed);
        inputs.row = player->row.load(std::memory_order_relaxed);

        const bool captured = options.captures[next].frame == frame;
        if (captured) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            glScissor(0, 0, 1, 1);
        }
        drawFrameWith(inputs);
        if (!captured) continue;

        glEnable(GL_SCISSOR_TEST);
        for (; next < options.captures.size() && options.captures[next].frame == frame; ++next) {
            const Capture& capture = options.captures[next];
            if (!writePng(capture.path, options.width, options.height)) {
                std::fprintf(stderr, "framegrab: cannot write %s\n", capture.path.c_str());
                return 1;
            }
            std::printf("%s: frame %lld at %.3f s, order %d row %d, scene %d\n",
                        capture.path.c_str(), static_cast<long long>(frame), inputs.time,
                        inputs.orderIndex, inputs.row, sceneDirector.scene);
        }
    }
    return 0;
}
