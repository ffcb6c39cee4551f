#include "app/frame_source.h"

#include <GLFW/glfw3.h>

#include <atomic>

#include "audio/audio_output.h"
#include "player/module_player.h"

FrameInputs sampleFrameInputs(DisplayState& display) {
    FrameInputs inputs = takeDisplayInputs(display, static_cast<float>(glfwGetTime()));
    inputs.playing = isPlaying();
    if (!inputs.playing) return inputs;
    const ModulePlayer* player = activePlayer.load(std::memory_order_acquire);
    if (player == nullptr) return inputs;
    inputs.havePosition = true;
    inputs.orderIndex = player->orderIndex.load(std::memory_order_relaxed);
    inputs.row = player->row.load(std::memory_order_relaxed);
    return inputs;
}
