// The floor is opaque and drawn without blending over the background, whose fragment shader is
// by far the costliest of the scene; in most frames the floor covers the whole lower part of
// the window. The background is therefore drawn only in the band of rows, from the top, that
// can show it in this frame: the scissor test cuts the same full-window quad, so every pixel
// it does draw is computed exactly as before, and the floor is drawn over it as before. The
// band comes from the floor's outline on screen with a margin of a few pixels, so that the
// rows it leaves out are floor pixels in any case.
// Main thread; backgroundRows needs no GL.
#pragma once

#include <cstdint>

#include "gfx/math.h"
#include "gfx/screen_layout.h"
#include "scenes/background.h"
#include "scenes/floor.h"

// Rows from the screen's top that can show background with the camera's projection and view.
// The floor's outline on screen is convex; when it covers both bottom corners of the window,
// its top edge is lowest at the window's left or right edge, and the band ends a margin below
// that. Otherwise the answer is `height`: the whole window.
int32_t backgroundRows(const Camera& camera, ScreenLayout screen);

// The background in the top `rows` rows only, then the floor over it, with the frame's camera.
void drawBackgroundAndFloor(Background& background, Floor& floor, const Camera& camera,
                            double sceneSeconds, int32_t rows, ScreenLayout screen);
