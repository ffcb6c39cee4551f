// What one frame of the show depends on, gathered by its caller: the clock, the screen, whether
// the layout changed, and the song position. The program samples them from the outside world
// (src/app); tests, the replay tool and the benchmark hand in their own.
#pragma once

#include <cstdint>

#include "gfx/screen_layout.h"

struct DisplayState;

struct FrameInputs {
    double time = 0.0;           // seconds on the program's clock, which never restarts
    ScreenLayout screen;         // size and UI scale the frame is drawn at
    bool layoutChanged = false;  // the display changed size or mode since the last frame
    bool playing = false;        // the audio stream plays
    bool havePosition = false;   // a player is published; orderIndex and row are valid
    int32_t orderIndex = 0;
    int32_t row = 0;
};

// The display's part of a frame's inputs at `time`: its size and UI scale, and its layout
// change, which this takes (clears), so that the next frame sees only a new one.
FrameInputs takeDisplayInputs(DisplayState& display, double time);

// The same with the song playing at `orderIndex`, `row`.
FrameInputs takePlayingInputs(DisplayState& display, double time, int32_t orderIndex, int32_t row);
