// The program's one edge between the show and the outside world: each frame's clock, screen,
// stream state and song position (the one being heard). Main thread.
#pragma once

#include "app/heard_clock.h"
#include "app/presentation.h"
#include "scenes/frame_inputs.h"

struct DisplayState;

// The clocks of the two rows a picture is handed, each never moving back: the row heard while it
// is on the screen and the row heard while the next picture is.
struct HeardClocks {
    HeardClock picture;
    HeardClock nextPicture;
};

// The clock (glfwGetTime), the display's size and layout change (taken), then whether the
// stream plays and, only if it does, the order index and row the listener hears (found in the
// row starts the fill noted) while the picture is on the screen as `outlook` foresees it, and
// the row heard while the next picture is (showLookAheads; the published player's own position
// until the stream can say what it plays). A picture drawn ahead, `ahead` seconds before its
// own sampling moment, is handed that moment's clock and rows.
FrameInputs sampleFrameInputs(DisplayState& display, HeardClocks& clocks,
                              const RowStartRing& rowStarts, PictureOutlook outlook,
                              double ahead = 0.0);
