// Fixed-size bitmap-font text: a 320 x 64 sheet of 10 x 16 cells (32 columns, 4 rows, code c
// in column c % 32 and row c / 32). Byte values 128..255 show the glyph of c - 128 (the font
// texture repeats). drawText lays a text out into a TextBatch of the caller's, one quad over
// each glyph's visible pixels, and draws it in one call of the renderer's one program; a text
// that stays (a page of the show) is drawn again from its batch by drawTextBatch.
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

// Glyph quads one batch holds. A page of the show, shadow and text, needs fewer than 400.
constexpr int32_t textBatchQuads = 512;

// The part of a glyph's cell that is drawn, in sheet pixels from the cell's top-left corner: the
// glyph's visible pixels with one transparent pixel around them, within the cell. Every pixel
// left out is transparent, so the fragments it spares would all be discarded; the pixel around
// keeps the cut edges off visible pixels whatever the rounding. Empty (left == right) for a
// blank cell, which is not drawn at all.
struct GlyphBox {
    uint8_t left = 0, right = 0;  // columns left .. right - 1
    uint8_t top = 0, bottom = 0;  // rows top .. bottom - 1
};

// One pass over a text: the top-left corner of its first cell (window pixels, y down) and the
// colour its glyphs are multiplied by.
struct TextLayer {
    Vec2 position;
    Vec4 colour;
};

// The glyph quads of a text's layers in one vertex buffer, layer after layer, so that within
// the draw a later layer covers an earlier one.
struct TextBatch {
    MeshBuffers mesh;       // vertices streamed in at each layout; the quads' indices fixed
    int32_t quadCount = 0;  // quads of the last layout
    float left = 0.0f;      // smallest x of those quads, pixels
};

struct TextRenderer {
    // One glyph cell of the font sheet, in sheet pixels: the advance and line height at scale 1.
    static constexpr uint8_t glyphWidth = 10;
    static constexpr uint8_t glyphHeight = 16;
    Texture font;  // repeat on both axes; bound on texture unit 1 for good
    GlyphBox glyphBoxes[glyphCount];
    ShaderProgram program;  // draws every batch
    CachedUniform projection;
    CachedUniform model;
};

// Makes `renderer` a renderer over the font sheet in `fontData` (BMP bytes), decoded once for the
// texture and the glyph boxes. Leaves texture unit 0 active and the font bound on unit 1, where
// every batch samples it. Ends the process through fail() when the font texture cannot be made;
// a shader failure ends it inside createProgram.
void createTextRenderer(TextRenderer& renderer, const unsigned char* fontData, std::size_t size);

// Cells `text` takes: one per byte other than space, '\r' and '\n'. A layer of it needs at most
// this many glyph quads (none for blank cells).
int32_t countGlyphQuads(const char* text);

// The batch's buffers: room for textBatchQuads quads and their indices.
void createTextBatch(TextBatch& batch);

// Lays the bytes of `text` out into `batch` once per layer, the first cell's top-left corner at
// the layer's position (pixels of `screen`, y down), and draws them moved by `shift`. `scale`
// multiplies cell size, advance (10) and line height (16). Space advances, '\r' returns to the
// left edge, '\n' goes down a line and to the left edge; every other byte takes a cell, and
// gets a quad over its GlyphBox; quads beyond textBatchQuads are left out. Leaves, drawn or not,
// the text program and the batch's vertex array bound.
void drawText(TextRenderer& renderer, TextBatch& batch, const char* text, Vec2 scale,
              const TextLayer* layers, int32_t layerCount, Vec2 shift, ScreenLayout screen);

// Draws the quads drawText last laid out in `batch` again, in one call, moved by `shift`. Samples
// the font on texture unit 1, where createTextRenderer bound it for good (nothing else uses
// that unit). An empty batch, or one that lies wholly right of the window (a page on the frame
// it is laid out, before it slides in), shows nothing and costs no GL call.
void drawTextBatch(TextRenderer& renderer, const TextBatch& batch, Vec2 shift, ScreenLayout screen);
