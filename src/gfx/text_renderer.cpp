#include "gfx/text_renderer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "base/fail.h"
#include "gfx/image_decoder.h"
#include "shader_sources.h"

namespace {

constexpr int32_t fontColumns = 32;
constexpr int32_t cellWidth = TextRenderer::glyphWidth;
constexpr int32_t cellHeight = TextRenderer::glyphHeight;

// Every batch draws at most textBatchQuads quads, with the same indices.
static_assert(4 * textBatchQuads <= 65536, "the indices are 16-bit");
constexpr auto batchIndices = [] {
    std::array<uint16_t, 6 * textBatchQuads> indices{};
    fillQuadIndices(indices.data(), textBatchQuads);
    return indices;
}();

// Vertex of a laid-out text: window pixels, texture coordinates, its layer's colour.
struct TextBatchVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

// Quads staged on the stack and uploaded together: a layout is uploaded in a few such runs.
constexpr int32_t stagedQuads = 64;

// Batches sample the font on a texture unit of their own, where it stays bound for good, so
// that drawing one needs no texture bind. Every other draw uses unit 0.
constexpr GLint batchFontUnit = 1;

// Walks `text` as drawText lays it out and calls place(c, penX, penY) for every byte that gets a
// cell; space, carriage return and line feed only move the pen.
template <typename Place>
void walkGlyphs(const char* text, float advance, float lineHeight, Place place) {
    float penX = 0.0f;
    float penY = 0.0f;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const unsigned char c = *p;
        if (c == '\r') {
            penX = 0.0f;
            continue;
        }
        if (c == ' ') {
            penX += advance;
            continue;
        }
        if (c == '\n') {
            penY += lineHeight;
            penX = 0.0f;
            continue;
        }
        place(c, penX, penY);
        penX += advance;
    }
}

// Glyph boxes from the sheet's alpha; rows come bottom first, as the decoder gives them. Bytes
// 128..255 show 0..127's cells.
void findGlyphBoxes(GlyphBox (&boxes)[glyphCount], const DecodedImage& sheet) {
    const int32_t width = sheet.width;
    const int32_t height = sheet.height;
    const unsigned char* pixels = sheet.pixels.get();
    const int32_t rows = height / cellHeight;
    for (int32_t j = 0; j < glyphCount; ++j) {
        const int32_t column = j % fontColumns;
        const int32_t row = (j / fontColumns) % rows;
        int32_t left = cellWidth, right = 0, top = cellHeight, bottom = 0;
        for (int32_t y = 0; y < cellHeight; ++y) {
            const int32_t sheetRow = height - 1 - (row * cellHeight + y);  // counted from the top
            for (int32_t x = 0; x < cellWidth; ++x) {
                if (pixels[(sheetRow * width + column * cellWidth + x) * 4 + 3] == 0) continue;
                if (x < left) left = x;
                if (x + 1 > right) right = x + 1;
                if (y < top) top = y;
                if (y + 1 > bottom) bottom = y + 1;
            }
        }
        GlyphBox& box = boxes[j];
        if (right == 0) {
            box = GlyphBox{};
            continue;
        }
        box.left = static_cast<uint8_t>(left > 0 ? left - 1 : 0);
        box.right = static_cast<uint8_t>(right < cellWidth ? right + 1 : cellWidth);
        box.top = static_cast<uint8_t>(top > 0 ? top - 1 : 0);
        box.bottom = static_cast<uint8_t>(bottom < cellHeight ? bottom + 1 : cellHeight);
    }
}

// Uploads the first `count` quads of `staged` as the batch's quads from `firstQuad` on.
void uploadQuads(const TextBatch& batch, const TextBatchVertex* staged, int32_t firstQuad,
                 int32_t count) {
    constexpr GLsizeiptr quadBytes = 4 * static_cast<GLsizeiptr>(sizeof(TextBatchVertex));
    glBindBuffer(GL_ARRAY_BUFFER, batch.mesh.vbo);
    glBufferSubData(GL_ARRAY_BUFFER, firstQuad * quadBytes, count * quadBytes, staged);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void layOutText(const TextRenderer& r, TextBatch& batch, const char* text, Vec2 scale,
                const TextLayer* layers, int32_t layerCount) {
    const float advance = static_cast<float>(cellWidth) * scale.x;
    const float lineHeight = static_cast<float>(cellHeight) * scale.y;
    const float inverseWidth = 1.0f / static_cast<float>(r.font.width);
    const float inverseHeight = 1.0f / static_cast<float>(r.font.height);
    std::array<TextBatchVertex, 4 * stagedQuads> staged;
    int32_t quads = 0;
    int32_t uploaded = 0;
    float leftmost = std::numeric_limits<float>::infinity();
    for (int32_t layer = 0; layer < layerCount; ++layer) {
        const TextLayer& l = layers[layer];
        walkGlyphs(text, advance, lineHeight, [&](unsigned char c, float penX, float penY) {
            const GlyphBox& box = r.glyphBoxes[c];
            if (quads == textBatchQuads || box.left == box.right) return;
            // The cell's corner, then the box's corners in the cell's pixels and their texture
            // coordinates in the sheet (v = 1 at its top).
            const float left = l.position.x + penX;
            const float top = l.position.y + penY;
            const float cellX = static_cast<float>(cellWidth * (c % fontColumns));
            const float cellY = static_cast<float>(cellHeight * (c / fontColumns));
            const float x0 = left + static_cast<float>(box.left) * scale.x;
            const float x1 = left + static_cast<float>(box.right) * scale.x;
            const float y0 = top + static_cast<float>(box.top) * scale.y;
            const float y1 = top + static_cast<float>(box.bottom) * scale.y;
            const float u0 = (cellX + static_cast<float>(box.left)) * inverseWidth;
            const float u1 = (cellX + static_cast<float>(box.right)) * inverseWidth;
            const float v0 = 1.0f - (cellY + static_cast<float>(box.top)) * inverseHeight;
            const float v1 = 1.0f - (cellY + static_cast<float>(box.bottom)) * inverseHeight;
            const Vec4 colour = l.colour;
            TextBatchVertex* quad = &staged[4 * static_cast<std::size_t>(quads - uploaded)];
            // Bottom left, bottom right, top right, top left: counter-clockwise on screen.
            quad[0] = {x0, y1, 0.0f, u0, v1, colour.x, colour.y, colour.z, colour.w};
            quad[1] = {x1, y1, 0.0f, u1, v1, colour.x, colour.y, colour.z, colour.w};
            quad[2] = {x1, y0, 0.0f, u1, v0, colour.x, colour.y, colour.z, colour.w};
            quad[3] = {x0, y0, 0.0f, u0, v0, colour.x, colour.y, colour.z, colour.w};
            if (x0 < leftmost) leftmost = x0;
            ++quads;
            if (quads - uploaded == stagedQuads) {
                uploadQuads(batch, staged.data(), uploaded, stagedQuads);
                uploaded = quads;
            }
        });
    }
    if (quads > uploaded) uploadQuads(batch, staged.data(), uploaded, quads - uploaded);
    batch.quadCount = quads;
    batch.left = leftmost;
}

}  // namespace

void createTextRenderer(TextRenderer& r, const unsigned char* fontData, std::size_t size) {
    const DecodedImage sheet = decodeImage(fontData, size);
    r.font = createTexture(sheet, GL_REPEAT, GL_REPEAT);
    if (r.font.id == 0) fail("cannot load the font texture");
    findGlyphBoxes(r.glyphBoxes, sheet);
    createProgram(r.program, textBatchVertexSource, textBatchFragmentSource);
    r.projection = findUniform(r.program, "projection");
    r.model = findUniform(r.program, "model");
    useProgram(r.program.id);
    setSamplerUnit(r.program, "fTex", batchFontUnit);
    glActiveTexture(GL_TEXTURE0 + batchFontUnit);
    glBindTexture(GL_TEXTURE_2D, r.font.id);
    glActiveTexture(GL_TEXTURE0);
}

void drawText(TextRenderer& r, TextBatch& batch, const char* text, Vec2 scale,
              const TextLayer* layers, int32_t layerCount, Vec2 shift, ScreenLayout screen) {
    // Bound first, so that they are bound whether or not anything is drawn.
    useProgram(r.program.id);
    glBindVertexArray(batch.mesh.vao);
    layOutText(r, batch, text, scale, layers, layerCount);
    drawTextBatch(r, batch, shift, screen);
}

int32_t countGlyphQuads(const char* text) {
    int32_t count = 0;
    walkGlyphs(text, 0.0f, 0.0f, [&](unsigned char, float, float) { ++count; });
    return count;
}

void createTextBatch(TextBatch& batch) {
    batch.quadCount = 0;
    batch.mesh = createMeshBuffers(
        nullptr, 4 * textBatchQuads * sizeof(TextBatchVertex), batchIndices.data(),
        sizeof batchIndices, sizeof(TextBatchVertex),
        {{3, 0}, {2, offsetof(TextBatchVertex, u)}, {4, offsetof(TextBatchVertex, r)}});
}

void drawTextBatch(TextRenderer& r, const TextBatch& batch, Vec2 shift, ScreenLayout screen) {
    if (batch.quadCount == 0 || batch.left + shift.x >= static_cast<float>(screen.width)) return;
    useProgram(r.program.id);
    glBindVertexArray(batch.mesh.vao);
    setUniform(r.projection, orthoPixels(screen.width, screen.height));
    setUniform(r.model, translate(identityMatrix, {shift.x, shift.y, 0.0f}));
    glDrawElements(GL_TRIANGLES, 6 * batch.quadCount, GL_UNSIGNED_SHORT, nullptr);
}
