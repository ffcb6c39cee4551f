/*
 * Builds the inputs of a playing frame with a known position, both flags set so that
 * advanceSongPosition takes the order and row.
 */
#include "scenes/frame_inputs.h"

FrameInputs playingInputs(double time, ScreenLayout screen, bool layoutChanged, int32_t orderIndex,
                          int32_t row) {
    FrameInputs inputs;
    inputs.time = time;
    inputs.screen = screen;
    inputs.layoutChanged = layoutChanged;
    inputs.playing = true;
    inputs.havePosition = true;
    inputs.orderIndex = orderIndex;
    inputs.nextPictureRow = row;
    return inputs;
}
