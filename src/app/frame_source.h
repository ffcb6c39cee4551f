// The program's one edge between the show and the outside world: each frame's clock, screen,
// stream state and song position. Main thread.
#pragma once

#include "scenes/frame_inputs.h"

struct DisplayState;

// The clock (glfwGetTime), the display's size and layout change (taken), then whether the
// stream plays and, only if it does, the published player's order index and row.
FrameInputs sampleFrameInputs(DisplayState& display);
