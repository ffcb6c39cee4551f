// The main scene and the badge drawn ahead, unseen, while the opening runs. A GL driver may
// finish building a program for the state it is drawn with only at its first draw (Mesa's
// llvmpipe compiles each shader variant then); without this, the first main-scene frame, the
// one that arrives with the drop at order 1, would pay for all of it and come late.
// Main thread, GL context current.
#pragma once

#include <cstdint>

#include "gfx/screen_layout.h"

struct Show;

// Opening frames the warm-up takes: one piece of the main scene each, so that no frame pays for
// more than one piece.
constexpr int32_t warmUpSteps = 4;

// Draws piece `step` (0 .. warmUpSteps - 1) through the scene's own draw functions, with its
// program, vertex array, texture and state: the background and the floor, the logo, the text
// page at rest, the badge. Everything lands in a 1 x 1 viewport at the window's bottom-left
// corner, for the frame's clear that follows to remove. Puts back the viewport and the scissor
// test and box; leaves the piece's program, vertex array and texture bound (every draw binds
// its own). Uniforms are sent through their usual records, so no record holds a value the
// program does not; the show's own state (camera, text pages, badge rise) is left as it was.
void drawWarmUpStep(Show& show, int32_t step, ScreenLayout screen);
