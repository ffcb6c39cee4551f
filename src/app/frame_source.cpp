#include "app/frame_source.h"

#include <GLFW/glfw3.h>

#include <atomic>
#include <cstdint>

#include "app/heard_clock.h"
#include "audio/audio_output.h"
#include "player/module_player.h"
#include "player/row_starts.h"

namespace {

// The song position the listener hears as this frame appears: the row containing the frame
// seekHeardFrame picks, from the row starts the render path noted. The player's own position
// runs ahead of it by the stream's buffer and the sink's latency. While the stream cannot say
// what it plays (no timing report yet) or the row is no longer noted, the player's position
// stands in.
void sampleHeardPosition(const ModulePlayer& player, HeardClock& clock, FrameInputs& inputs) {
    int64_t played = 0;
    if (playedFrame(played) &&
        findRowAt(rowStarts, seekHeardFrame(clock, inputs.time, played), inputs.orderIndex, inputs.row)) {
        return;
    }
    inputs.orderIndex = player.orderIndex.load(std::memory_order_relaxed);
    inputs.row = player.row.load(std::memory_order_relaxed);
}

HeardClock heardClock;

}  // namespace

FrameInputs sampleFrameInputs(DisplayState& display) {
    FrameInputs inputs = takeDisplayInputs(display, glfwGetTime());
    inputs.playing = isPlaying();
    if (!inputs.playing) return inputs;
    const ModulePlayer* player = activePlayer.load(std::memory_order_acquire);
    if (player == nullptr) return inputs;
    inputs.havePosition = true;
    sampleHeardPosition(*player, heardClock, inputs);
    return inputs;
}
