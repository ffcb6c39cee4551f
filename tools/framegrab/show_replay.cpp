#include "show_replay.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "embedded_assets.h"
#include "offscreen_target.h"
#include "player/module_player.h"
#include "scenes/screen_shape.h"
#include "scenes/show.h"

namespace {

GLFWwindow* replayTarget = nullptr;  // opened once, kept for the process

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

// `player` filled afresh over the embedded song, at its start.
void startPlayer(ModulePlayer& player) {
    if (!fillModulePlayer(player, moduleImage, moduleImageSize)) {
        std::fprintf(stderr, "replay: the embedded module is not supported\n");
        std::exit(1);
    }
}

// Renders `player` from audio frame `rendered` (counted by the player) on to
// `target`, at most the scratch buffer's size at a time; returns the frame it stopped at.
// Given `changedAt`, it stops as soon as the song position changes to order 1 and notes there
// the frame whose tick changed it.
int64_t renderPlayerTo(ModulePlayer& player, int64_t rendered, int64_t target,
                       std::vector<int16_t>& scratch, int64_t* changedAt = nullptr) {
    const int32_t capacity = static_cast<int32_t>(scratch.size() / 2);
    while (rendered < target) {
        // A tick runs on the first frame of a call that starts where one is due: a call is
        // either that one frame or cut where the next tick is due, so a position change is
        // known to the frame.
        const int32_t before = player.orderIndex.load(std::memory_order_relaxed);
        const int32_t frames = player.samplesToTick == 0
                                   ? 1
                                   : static_cast<int32_t>(std::min<int64_t>(
                                         {target - rendered, capacity, player.samplesToTick}));
        mixFrames(player, scratch.data(), frames);
        const int32_t after = player.orderIndex.load(std::memory_order_relaxed);
        if (changedAt != nullptr && before != 1 && after == 1) {
            *changedAt = rendered;
            return rendered + frames;
        }
        rendered += frames;
    }
    return rendered;
}

// The song's loop: the audio frame of its first change to order 1, and the frames to the next.
struct SongLoop {
    int64_t start = 0;
    int64_t length = 0;
};

// Plays the song from its start into the loop's second pass; the player is started afresh after.
// A song that does not come back to order 1 within an hour ends the process (status 1).
SongLoop findSongLoop(ModulePlayer& player, std::vector<int16_t>& scratch) {
    constexpr int64_t searchFrames = 3600 * audioFramesPerSecond;
    SongLoop loop{-1, 0};
    int64_t next = -1;
    const int64_t rendered = renderPlayerTo(player, 0, searchFrames, scratch, &loop.start);
    if (loop.start >= 0) renderPlayerTo(player, rendered, rendered + searchFrames, scratch, &next);
    if (next < 0) {
        std::fprintf(stderr, "replay: the song does not loop back to order 1\n");
        std::exit(1);
    }
    loop.length = next - loop.start;
    startPlayer(player);
    return loop;
}

// The song position after exactly `frame` video frames of audio from the origin.
void renderAudioUpTo(ShowReplay& replay, int64_t frame) {
    const int64_t target =
        replay.audioOrigin + frame * audioFramesPerSecond / replay.fps - replay.audioSkipped;
    if (target <= replay.audioRendered) return;
    replay.audioRendered =
        renderPlayerTo(*replay.player, replay.audioRendered, target, replay.scratch);
}

// The player at the position of `audioOrigin` frames of song: rendered there while that lies
// before the loop's second pass; beyond, to the same place in the second pass, the whole loops
// in between skipped.
void playSongTo(ShowReplay& replay) {
    const SongLoop loop = findSongLoop(*replay.player, replay.scratch);
    if (replay.audioOrigin >= loop.start + loop.length) {
        const int64_t loops = (replay.audioOrigin - loop.start) / loop.length - 1;
        replay.audioSkipped = loops * loop.length;
    }
    replay.audioRendered =
        renderPlayerTo(*replay.player, 0, replay.audioOrigin - replay.audioSkipped, replay.scratch);
}

FrameInputs songInputs(const ShowReplay& replay) {
    const double time = replay.origin + static_cast<double>(replay.frame) / replay.fps;
    return takeReplayInputs(time, replay.player->orderIndex.load(std::memory_order_relaxed),
                            replay.player->row.load(std::memory_order_relaxed));
}

// The replay's screen at width x height, with the viewport to match and the layout changed.
void setReplayScreen(int32_t width, int32_t height) {
    replayScreen.layout = screenLayoutFor(width, height);
    replayScreen.layoutChanged = true;
    glViewport(0, 0, width, height);
}

}  // namespace

ReplayScreen replayScreen;

FrameInputs takeReplayInputs(double time, int32_t orderIndex, int32_t row) {
    const bool layoutChanged = replayScreen.layoutChanged;
    replayScreen.layoutChanged = false;
    FrameInputs inputs;
    inputs.time = time;
    inputs.screen = replayScreen.layout;
    inputs.layoutChanged = layoutChanged;
    inputs.playing = true;
    inputs.havePosition = true;
    inputs.orderIndex = orderIndex;
    // The row is the next frame's too: a flash shows a frame after its row.
    inputs.nextPictureRow = row;
    return inputs;
}

bool openReplayTarget(const char* program, int32_t maxWidth, int32_t maxHeight) {
    if (replayTarget == nullptr)
        replayTarget = tryOpenOffscreenTarget(program, maxWidth, maxHeight);
    return replayTarget != nullptr;
}

void restartShow(Show& show, int32_t width, int32_t height) {
    forgetEarlierShow(show);
    setReplayScreen(width, height);
    startShow(show, replayScreen.layout);
}

ShowReplay startReplay(Show& show, int32_t width, int32_t height, int32_t fps, double origin) {
    restartShow(show, width, height);
    ShowReplay replay;
    replay.player = std::make_unique<ModulePlayer>();
    startPlayer(*replay.player);
    replay.show = &show;
    replay.fps = fps;
    replay.scratch.resize(static_cast<size_t>(audioFramesPerSecond / fps + 1) * 2);
    replay.origin = origin;
    replay.audioOrigin = std::llround(origin * audioFramesPerSecond);
    if (replay.audioOrigin > 0) playSongTo(replay);
    return replay;
}

int64_t songLoopFrames() {
    ModulePlayer player;
    startPlayer(player);
    std::vector<int16_t> scratch(2 * audioFramesPerSecond);
    return findSongLoop(player, scratch).length;
}

void resizeReplay(int32_t width, int32_t height) { setReplayScreen(width, height); }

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
            glViewport(0, 0, replayScreen.layout.width, replayScreen.layout.height);
            glDisable(GL_SCISSOR_TEST);
        }
        drawShowFrame(*replay.show, songInputs(replay));
    }
    glViewport(0, 0, replayScreen.layout.width, replayScreen.layout.height);
    glDisable(GL_SCISSOR_TEST);
}

int64_t replayFrameAt(const ShowReplay& replay, double seconds) {
    return std::llround(seconds * replay.fps);
}

RgbaPicture readReplayPicture() {
    RgbaPicture picture;
    picture.width = replayScreen.layout.width;
    picture.height = replayScreen.layout.height;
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
