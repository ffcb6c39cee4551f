// Fixed-size bitmap-font text: a 320 x 64 sheet of 10 x 16 cells (32 columns, 4 rows, code c
// in column c % 32 and row c / 32), a prebuilt mesh of 256 glyph quads and its own textured-quad
// program. Byte values 128..255 show the glyph of c - 128 (the font texture repeats).
// Main thread, GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>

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

// The part of a glyph's cell that prepared texts draw, in sheet pixels from the cell's top-left
// corner: the glyph's visible pixels with one transparent pixel around them, within the cell.
// Every pixel left out is transparent, so the fragments it spares would all be discarded;
// the pixel around keeps the cut edges off visible pixels whatever the rounding. Empty
// (left == right) for a blank cell.
struct GlyphBox {
    uint8_t left = 0, right = 0;  // columns left .. right - 1
    uint8_t top = 0, bottom = 0;  // rows top .. bottom - 1
};

struct TextRenderer {
    Texture font;             // repeat on both axes
    uint8_t glyphWidth = 0;   // 10
    uint8_t glyphHeight = 0;  // 16
    GlyphVertex vertices[glyphCount * 4];
    uint16_t indices[glyphCount * 6];
    ShaderProgram program;
    MeshBuffers mesh;
    CachedUniform projection;
    CachedUniform model;
    CachedUniform rgba;
    GlyphBox glyphBoxes[glyphCount];
    // The program of prepared texts (TextBatch), with its two uniforms.
    ShaderProgram batchProgram;
    CachedUniform batchProjection;
    CachedUniform batchModel;
};

// One pass over a prepared text: the top-left corner of its first cell (window pixels, y down)
// and the colour its glyphs are multiplied by.
struct TextLayer {
    Vec2 position;
    Vec4 colour;
};

// Vertex of a prepared text: window pixels, texture coordinates, its layer's colour.
struct TextBatchVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

// A text prepared for drawing in one call: the glyph quads of all its layers in one vertex
// buffer, layer after layer, so that within the draw a later layer covers an earlier one, as
// a later drawText would. Filled when the text or its layout changes, drawn every frame.
struct TextBatch {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    int32_t capacity = 0;                 // glyph quads the buffers hold
    int32_t quadCount = 0;                // quads of the last fill
    float left = 0.0f;                    // smallest x of those quads, pixels
    TextBatchVertex* vertices = nullptr;  // staging for a fill, capacity x 4
};

// Makes `renderer` a renderer over the font sheet in `fontData` (BMP bytes). Leaves texture unit
// 0 active and the font bound on unit 1 for prepared texts. Ends the process through fail() when
// the font texture cannot be made; a shader failure ends it inside createProgram.
void createTextRenderer(TextRenderer& renderer, const unsigned char* fontData, std::size_t size);

// Draws the bytes of `text` with the top-left corner of the first cell at `position` (pixels of
// `screen`, y down). `scale` multiplies cell size, advance (10) and line height (16). Space
// advances, '\r' returns to the left edge, '\n' goes down a line and to the left edge; every
// other byte draws its cell. Leaves the text program, its vertex array and the font texture
// (unit 0) bound.
void drawText(TextRenderer& renderer, const char* text, Vec2 position, Vec4 colour, Vec2 scale,
              ScreenLayout screen);

// Glyph quads drawText draws for `text`: one per byte other than space, '\r' and '\n'. A
// prepared text needs at most this many per layer (none for blank cells).
int32_t countGlyphQuads(const char* text);

// Buffers for up to `capacity` glyph quads (at most 16384: the indices are 16-bit). Ends the
// process through fail() when it runs out of memory.
void createTextBatch(TextBatch& batch, int32_t capacity);

// Lays `text` out once per layer, with drawText's cells, advance and line breaks, and uploads
// one quad per glyph over its GlyphBox (the same pixels as drawText, less fill); quads beyond
// the batch's capacity are left out.
void fillTextBatch(const TextRenderer& renderer, TextBatch& batch, const char* text, Vec2 scale,
                   const TextLayer* layers, int32_t layerCount);

// Draws every quad of the last fill in one call, moved by `shift` pixels of `screen`. Samples
// the font on texture unit 1, where createTextRenderer bound it for good (nothing else uses
// that unit); leaves the batch program and the batch's vertex array bound. An empty batch, or
// one that lies wholly right of the window (a page on the frame it is laid out, before it
// slides in), shows nothing and costs no GL call.
void drawTextBatch(TextRenderer& renderer, const TextBatch& batch, Vec2 shift, ScreenLayout screen);
