// Shared set-up and read-back for the rendering foundation's GL tests.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/screen_layout.h"
#include "gfx/text_renderer.h"
#include "gfx/texture.h"

constexpr int32_t testWindowWidth = 640;
constexpr int32_t testWindowHeight = 480;
constexpr ScreenLayout testScreen = {testWindowWidth, testWindowHeight, 1};

// Opens the hidden 640 x 480 test window (once per process), makes it current, sets the
// viewport and the display state to its size. False when there is no display.
bool openTestWindow();

// Level 0 of the texture as RGBA bytes, rows in texture order (row 0 is v = 0).
std::vector<uint8_t> readTexture(const Texture& texture);

// What the driver says about this source, compiled with the version line in front, in full.
std::string fullCompileLog(const char* source, GLenum type);

// What the driver says when linking these two (compiling) stages, in full.
std::string fullLinkLog(const char* vertexSource, const char* fragmentSource);

// The tests' own text batch, made on first use in the test window's context.
TextBatch& testTextBatch();

// drawText of one layer, `text` at `position` in `colour`, through testTextBatch().
void drawTextLayer(TextRenderer& renderer, const char* text, Vec2 position, Vec4 colour, Vec2 scale,
                   ScreenLayout screen);
