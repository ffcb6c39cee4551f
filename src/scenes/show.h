// The show: everything drawn, in one record owned by the program (one static instance), started
// once and then drawn frame by frame from the inputs each frame is handed. Once the main scene
// has been entered, the corner badge is drawn on top of every frame.
// Main thread, GL context current.
#pragma once

#include "gfx/screen_layout.h"
#include "gfx/text_renderer.h"
#include "scenes/background.h"
#include "scenes/director.h"
#include "scenes/flash_colours.h"
#include "scenes/floor.h"
#include "scenes/frame_inputs.h"
#include "scenes/overlays.h"
#include "scenes/text_pages.h"

struct Show {
    SceneDirector director;
    FlashDraws flashDraws;  // the opening's colours
    Camera camera;
    Floor floor;
    Background background;
    TextPager pages;
    TextRenderer textRenderer;
    PageDrawing pageDrawing;
    Logo logo;
    Badge badge;
    // A layout change seen in the opening, kept for the next main-scene frame so that the
    // scene starts with the current size.
    bool layoutPending = false;
    // Pieces of the main scene drawn ahead by the opening's frames (scenes/warm_up.h), from the
    // second frame on: the first is presented as soon as it can.
    bool firstFrameDrawn = false;
    int32_t warmUpStepsDone = 0;
};

// Start-up with the viewport already set to `screen`: the badge with its rise armed, every
// main-scene resource (background, floor, text renderer, logo) laid out for `screen`, and a
// main-scene reset at time 0. Entering the main scene later never creates anything.
void startShow(Show& show, ScreenLayout screen);

// One frame: the song position and scene choice, then the opening's flash or the main scene,
// then the badge once the main scene has been entered. The opening's frames after the first
// each draw one piece of the main scene ahead, unseen, until every piece has been drawn once.
void drawShowFrame(Show& show, const FrameInputs& inputs);

// Re-derives everything that depends on the screen: text scale and page, the floor projection,
// the logo's placement. (The background is handed the screen with each frame.)
void updateLayout(Show& show, ScreenLayout screen);
