// The animated distance-field background of the main scene: a full-window quad whose fragment
// shader does all the work. Main thread, GL context current.
#pragma once

#include <cstdint>

#include "gfx/screen_layout.h"
#include "gfx/shader_program.h"
#include "scenes/quad.h"

struct Background {
    Quad quad;
    int32_t resWidth = 0;  // screen size last sent in "res"
    int32_t resHeight = 0;
    CachedUniform time;  // set every frame
};

void createBackground(Background& background);

// Sends the screen size as "res" when it differs from the size last sent.
void sendBackgroundSize(Background& background, ScreenLayout screen);

// Draws the quad for `sceneSeconds` since the main scene was entered.
void drawBackground(Background& background, float sceneSeconds);
