#include "app/frame_source.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "audio/audio_output.h"
#include "player/module_player.h"
#include "player/row_starts.h"

namespace {

// A picture appears about one frame after its position is sampled (it is drawn,
// swapped and then shown; a flash even waits for the next frame's clear), so the row sought
// is the one that will be heard a frame's time from now. The last frame's length estimates it;
// after a stall the estimate is capped so that the show does not run far ahead of the sound.
constexpr double maxLookAheadSeconds = 0.05;

struct HeardClock {
    float lastFrameTime = 0.0f;
};

// The song position the listener hears as this frame appears: the row containing the frame the
// stream plays now plus the look-ahead, from the row starts the render path noted. The player's
// own position runs ahead of it by the stream's buffer and the sink's latency. While the stream
// cannot say what it plays (no timing report yet) or the row is no longer noted, the player's
// position stands in.
void sampleHeardPosition(const ModulePlayer& player, HeardClock& clock, FrameInputs& inputs) {
    const double lookAhead = std::clamp(static_cast<double>(inputs.time - clock.lastFrameTime), 0.0,
                                        maxLookAheadSeconds);
    clock.lastFrameTime = inputs.time;
    int64_t frame = 0;
    if (playedFrame(frame) &&
        findRowAt(rowStarts, frame + static_cast<int64_t>(lookAhead * audioFrameRate), inputs.orderIndex,
                  inputs.row)) {
        return;
    }
    inputs.orderIndex = player.orderIndex.load(std::memory_order_relaxed);
    inputs.row = player.row.load(std::memory_order_relaxed);
}

HeardClock heardClock;

}  // namespace

FrameInputs sampleFrameInputs(DisplayState& display) {
    FrameInputs inputs = takeDisplayInputs(display, static_cast<float>(glfwGetTime()));
    inputs.playing = isPlaying();
    if (!inputs.playing) return inputs;
    const ModulePlayer* player = activePlayer.load(std::memory_order_acquire);
    if (player == nullptr) return inputs;
    inputs.havePosition = true;
    sampleHeardPosition(*player, heardClock, inputs);
    return inputs;
}
