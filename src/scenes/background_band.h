// The floor is opaque and drawn without blending over the background, whose fragment shader is
// by far the costliest of the scene; in most frames the floor covers the whole lower part of
// the window. The background is therefore drawn only where it can show in this frame: in each
// of a few vertical strips side by side, the rows from the top down to just below the floor's
// top edge in that strip. The scissor test cuts the same full-window quad, so every pixel it
// does draw is computed exactly as before, and the floor is drawn over it as before. The band
// comes from the floor's outline on screen with a margin of a few pixels, so that the rows it
// leaves out are floor pixels in any case. Strips rather than one band: the floor's top edge
// rises towards its far corner, and a band down to its lowest point shades about a fifth of
// its pixels under the floor (measured over a turn of the camera); eight strips leave out all
// but a fifth of those.
// Main thread; backgroundBand needs no GL.
#pragma once

#include <cstdint>

#include "gfx/math.h"
#include "gfx/screen_layout.h"
#include "scenes/background.h"
#include "scenes/floor.h"

// The strips the band is made of, of equal width (the last takes what is left of the division).
constexpr int32_t backgroundStrips = 8;

// Rows from the screen's top that can show background, strip by strip.
struct BackgroundBand {
    int32_t rows[backgroundStrips];
};

// The first column of strip `strip` (0 to backgroundStrips; the last is the window's width).
int32_t stripLeft(int32_t strip, int32_t width);

// The band with the camera's projection and view. The floor's outline on screen is convex;
// when it covers both bottom corners of the window, its top edge over any stretch of columns is
// lowest at the stretch's left or right end, and each strip ends a margin below that.
// Otherwise every strip is the whole window's height.
BackgroundBand backgroundBand(const Camera& camera, ScreenLayout screen);

// Every strip the whole window's height: the background everywhere.
BackgroundBand wholeWindowBand(ScreenLayout screen);

// The background in the band only, then the floor over it, with the frame's camera. Strips of
// the same height side by side are drawn as one.
void drawBackgroundAndFloor(Background& background, Floor& floor, const Camera& camera,
                            double sceneSeconds, const BackgroundBand& band, ScreenLayout screen);
