// The animated distance-field background of the main scene: a full-window quad whose fragment
// shader does all the work. Main thread, GL context current.
#pragma once

#include <cstdint>
#include <numbers>

#include "gfx/screen_layout.h"
#include "gfx/shader_program.h"
#include "scenes/quad.h"

struct Background {
    Quad quad;
    CachedUniform res;   // the screen size, set when the layout changes
    CachedUniform time;  // set every frame
};

void createBackground(Background& background);

// Sends the screen size as "res" (uploaded only when it differs from the size last sent).
void sendBackgroundSize(Background& background, ScreenLayout screen);

// Every time term of the background shader repeats after 2 pi seconds: the square turns by 3t
// (period 2 pi / 3), its centre moves with sin(4t) (pi / 2) and cos(t) (2 pi), the circle's
// radius follows sin(t) (2 pi), and the bands take |sin|, |cos| and |tan| of d - t (pi). The
// shader is sent the scene time reduced modulo this period, so that "time" stays small and
// keeps its precision however long the scene has run, with no jump where it wraps.
constexpr double backgroundPeriodSeconds = 2.0 * std::numbers::pi;

// Draws the quad for `sceneSeconds` since the main scene was entered.
void drawBackground(Background& background, double sceneSeconds);
