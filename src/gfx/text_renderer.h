// Fixed-size bitmap-font text: a 320 x 64 sheet of 10 x 16 cells (32 columns, 4 rows, code c
// in column c % 32 and row c / 32), a prebuilt mesh of 256 glyph quads and its own textured-quad
// program. Byte values 128..255 show the glyph of c - 128 (the font texture repeats).
// Main thread, GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <limits>

#include "gfx/math.h"
#include "gfx/mesh_buffers.h"
#include "gfx/screen_layout.h"
#include "gfx/shader_program.h"
#include "gfx/texture.h"

constexpr int32_t glyphCount = 256;
// One glyph cell of the font sheet, in sheet pixels: the advance and line height at scale 1.
constexpr uint8_t glyphCellWidth = 10;
constexpr uint8_t glyphCellHeight = 16;

// Position in glyph units (0..1, y down), then texture coordinates.
struct GlyphVertex {
    float x, y, z;
    float u, v;
};

struct TextRenderer {
    Texture* font = nullptr;  // repeat on both axes
    uint8_t glyphWidth = 0;   // 10
    uint8_t glyphHeight = 0;  // 16
    GlyphVertex vertices[glyphCount * 4];
    uint16_t indices[glyphCount * 6];
    ShaderProgram* program = nullptr;
    MeshBuffers mesh;
    // Last upload to `rgba`. NaN compares unequal to every colour, so the first draw uploads.
    Vec4 lastRgba = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    int32_t projectionWidth = -1;  // screen size of the last `projection` upload; -1 = none yet
    int32_t projectionHeight = -1;
};

// A renderer over the font sheet in `fontData` (BMP bytes). Ends the process with status 1
// (after one line on standard error) when the font texture cannot be made; a shader failure
// ends it inside createProgram.
TextRenderer* createTextRenderer(const unsigned char* fontData, int32_t length);

// Draws the bytes of `text` with the top-left corner of the first cell at `position` (pixels of
// `screen`, y down). `scale` multiplies cell size, advance (10) and line height (16). Space
// advances, '\r' returns to the left edge, '\n' goes down a line and to the left edge; every
// other byte draws its cell. Leaves the text program, its vertex array and the font texture
// (unit 0) bound.
void drawText(TextRenderer& renderer, const char* text, Vec2 position, Vec4 colour, Vec2 scale,
              ScreenLayout screen);
