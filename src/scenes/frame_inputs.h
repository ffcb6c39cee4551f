// What one frame of the show depends on, gathered by its caller: the clock, the screen, whether
// the layout changed, and the song position. The program samples them from the outside world
// (src/app); tests, the replay tool and the benchmark hand in their own.
#pragma once

#include <cstdint>

#include "gfx/screen_layout.h"

struct FrameInputs {
    double time = 0.0;           // seconds on the program's clock, which never restarts
    ScreenLayout screen;         // size and UI scale the frame is drawn at
    bool layoutChanged = false;  // the display changed size or mode since the last frame
    bool playing = false;        // the audio stream plays
    bool havePosition = false;   // a player is published; the position fields are valid
    int32_t orderIndex = 0;      // the order heard while this frame is on the screen
    // The row heard while the next frame is on the screen. The opening's clear colour is chosen
    // from it: a colour set now shows from the next frame on, this frame's clear being issued.
    int32_t nextPictureRow = 0;
};
