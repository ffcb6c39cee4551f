#include "show_replay.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "embedded_assets.h"
#include "gfx/display_state.h"
#include "offscreen_target.h"
#include "player/module_player.h"
#include "scenes/show.h"

namespace {

constexpr int64_t audioFramesPerSecond = 44100;

// A fresh show record, and back what an earlier replay in this process left in GL state and in
// the C library, so that the start-up below sees what a fresh program sees.
void forgetEarlierShow(Show& show) {
    show = Show{};
    // The program never seeds rand; glibc's unseeded sequence is that of seed 1.
    std::srand(1);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDisable(GL_SCISSOR_TEST);
}

// The song position after exactly `frame` video frames of audio.
void renderAudioUpTo(ShowReplay& replay, int64_t frame) {
    const int64_t target = frame * audioFramesPerSecond / replay.fps;
    const int32_t frames = static_cast<int32_t>(target - replay.audioRendered);
    if (frames <= 0) return;
    std::fill(replay.scratch.begin(), replay.scratch.end(), int16_t{0});
    mixFrames(*replay.player, replay.scratch.data(), frames);
    replay.audioRendered = target;
}

FrameInputs songInputs(const ShowReplay& replay) {
    return takePlayingInputs(displayState,
                             static_cast<float>(static_cast<double>(replay.frame) / replay.fps),
                             replay.player->orderIndex.load(std::memory_order_relaxed),
                             replay.player->row.load(std::memory_order_relaxed));
}

}  // namespace

bool openReplayTarget(const char* program, int32_t maxWidth, int32_t maxHeight) {
    if (displayState.window == nullptr) {
        displayState.window = tryOpenOffscreenTarget(program, maxWidth, maxHeight);
    }
    return displayState.window != nullptr;
}

void restartShow(Show& show, int32_t width, int32_t height) {
    forgetEarlierShow(show);
    displayState.width = width;
    displayState.height = height;
    displayState.fullscreen = true;
    updateViewport();
    startShow(show, screenLayoutOf(displayState));
}

ShowReplay startReplay(Show& show, int32_t width, int32_t height, int32_t fps) {
    restartShow(show, width, height);
    ShowReplay replay;
    replay.player = std::make_unique<ModulePlayer>();
    if (!fillModulePlayer(*replay.player, moduleImage, moduleImageSize)) {
        std::fprintf(stderr, "replay: the embedded module is not supported\n");
        std::exit(1);
    }
    replay.show = &show;
    replay.fps = fps;
    replay.scratch.resize(static_cast<size_t>(audioFramesPerSecond / fps + 1) * 2);
    return replay;
}

void resizeReplay(int32_t width, int32_t height) {
    displayState.width = width;
    displayState.height = height;
    updateViewport();
}

void stepReplayTo(ShowReplay& replay, int64_t frame) {
    while (replay.frame < frame) {
        ++replay.frame;
        renderAudioUpTo(replay, replay.frame);
        if (replay.frame != frame) {
            // A 1 x 1 viewport shrinks every draw to a pixel, a 1 x 1 scissor box the clear. Set
            // before every frame: the show uses the scissor test for the background itself.
            glViewport(0, 0, 1, 1);
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 1, 1);
        } else {
            glViewport(0, 0, displayState.width, displayState.height);
            glDisable(GL_SCISSOR_TEST);
        }
        drawShowFrame(*replay.show, songInputs(replay));
    }
    glViewport(0, 0, displayState.width, displayState.height);
    glDisable(GL_SCISSOR_TEST);
}

int64_t replayFrameAt(const ShowReplay& replay, double seconds) {
    return std::llround(seconds * replay.fps);
}

RgbaPicture readReplayPicture() {
    RgbaPicture picture;
    picture.width = displayState.width;
    picture.height = displayState.height;
    const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * picture.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    picture.rgba.resize(bottomUp.size());
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* from = bottomUp.data() + (picture.height - 1 - y) * rowBytes;
        std::copy(from, from + rowBytes, picture.rgba.data() + y * rowBytes);
    }
    // The show never blends, and what the window shows does not depend on alpha.
    for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    return picture;
}
