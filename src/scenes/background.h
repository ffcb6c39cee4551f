// The animated distance-field background of the main scene: a full-window quad whose fragment
// shader does the per-pixel work, handed the terms that depend on the frame alone by the CPU.
// Main thread, GL context current.
#pragma once

#include <cstdint>
#include <numbers>

#include "gfx/screen_layout.h"
#include "gfx/shader_program.h"
#include "scenes/quad.h"

// The three uniforms are set every frame, each uploaded only when its value changed.
struct Background {
    Quad quad;
    CachedUniform toShapes;   // texture coordinate to the square's and the circle's frames
    CachedUniform radius;     // the circle's radius
    CachedUniform twiceTime;  // twice the time, for the bands
};

void createBackground(Background& background);

// Every time term of the background repeats after 2 pi seconds: the square turns by 3t
// (period 2 pi / 3), its centre moves with sin(4t) (pi / 2) and cos(t) (2 pi), the circle's
// radius follows sin(t) (2 pi), and the bands move with 2t (pi). The scene time is reduced
// modulo this period, in double, before any of them is formed, so that they keep their
// precision however long the scene has run, with no jump where the time wraps.
constexpr double backgroundPeriodSeconds = 2.0 * std::numbers::pi;

// Binds the background's program and quad and sets its uniforms for `sceneSeconds` since the
// main scene was entered, on `screen`: what depends on the frame is formed once, however many
// pieces of the window the quad is then drawn through.
void setBackgroundFrame(Background& background, double sceneSeconds, ScreenLayout screen);

// Draws the quad bound by setBackgroundFrame over the whole window (cut by the scissor box,
// where the test is on).
void drawBackgroundQuad();
