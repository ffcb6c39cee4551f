// The animated distance-field background of the main scene: a full-window quad whose fragment
// shader does all the work. Main thread, GL context current.
#pragma once

#include <cstdint>

#include "gfx/screen_layout.h"
#include "scenes/quad.h"

struct Background {
    Quad quad;
    int32_t resWidth = 0;  // screen size last sent in "res"
    int32_t resHeight = 0;
};

void createBackground(Background& background);

// Sends the screen size as "res" when it differs from the size last sent.
void sendBackgroundSize(Background& background, ScreenLayout screen);

// Draws the quad for `sceneSeconds` since the main scene was entered.
void drawBackground(const Background& background, float sceneSeconds);
