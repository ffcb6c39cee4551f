// The program's one edge between the show and the outside world: each frame's clock, screen,
// stream state and song position (the one being heard). Main thread.
#pragma once

#include "app/presentation.h"
#include "scenes/frame_inputs.h"

struct DisplayState;

// The clock (glfwGetTime), the display's size and layout change (taken), then whether the
// stream plays and, only if it does, the order index and row the listener hears while the
// picture is on the screen as `outlook` foresees it, and the row heard while the next picture is
// (showLookAheads; the published player's own position until the stream can say what it plays).
FrameInputs sampleFrameInputs(DisplayState& display, PictureOutlook outlook);
