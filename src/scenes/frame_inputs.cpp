#include "scenes/frame_inputs.h"

#include "gfx/display_state.h"

FrameInputs takeDisplayInputs(DisplayState& display, double time) {
    FrameInputs inputs;
    inputs.time = time;
    inputs.screen = screenLayoutOf(display);
    inputs.layoutChanged = display.layoutChanged;
    display.layoutChanged = false;
    return inputs;
}

FrameInputs takePlayingInputs(DisplayState& display, double time, int32_t orderIndex, int32_t row) {
    FrameInputs inputs = takeDisplayInputs(display, time);
    inputs.playing = true;
    inputs.havePosition = true;
    inputs.orderIndex = orderIndex;
    inputs.row = row;
    return inputs;
}
