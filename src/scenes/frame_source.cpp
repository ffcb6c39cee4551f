// The director's one edge to the outside world: the GLFW clock, the audio stream and the
// module player. Kept apart so that tests and the replay tool drive drawFrameWith themselves
// and need neither a sound server nor a running song.
#include <GLFW/glfw3.h>

#include <atomic>

#include "audio/audio_output.h"
#include "player/module_player.h"
#include "scenes/director.h"

FrameInputs sampleFrameInputs() {
    FrameInputs inputs;
    inputs.time = static_cast<float>(glfwGetTime());
    inputs.playing = isPlaying();
    if (inputs.playing) {
        const ModulePlayer* player = activePlayer.load(std::memory_order_acquire);
        if (player != nullptr) {
            inputs.havePosition = true;
            inputs.orderIndex = player->orderIndex.load(std::memory_order_relaxed);
            inputs.row = player->row.load(std::memory_order_relaxed);
        }
    }
    return inputs;
}

void drawFrame() { drawFrameWith(sampleFrameInputs()); }
