#include "gfx/text_renderer.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#include <stb_image.h>

#include "gfx/fail.h"
#include "shader_sources.h"

namespace {

constexpr int32_t fontColumns = 32;
constexpr GLsizei vertexStrideBytes = sizeof(GlyphVertex);
constexpr std::size_t indexBytesPerGlyph = 6 * sizeof(uint16_t);

// Glyph j's quad: cell column j % 32, row j / 32 counted from the picture's top. Rows 4..7
// (bytes 128..255) get v below 0 and so, with the repeating texture, show rows 0..3 again.
void fillGlyphMesh(TextRenderer& r) {
    const float inverseWidth = 1.0f / static_cast<float>(r.font.width);
    const float inverseHeight = 1.0f / static_cast<float>(r.font.height);
    for (int32_t j = 0; j < glyphCount; ++j) {
        const float x0 = static_cast<float>(glyphCellWidth * (j % fontColumns));
        const float y0 = static_cast<float>(glyphCellHeight * (j / fontColumns));
        const float uLeft = x0 * inverseWidth;
        const float uRight = (x0 + glyphCellWidth) * inverseWidth;
        const float vBottom = 1.0f - (y0 + glyphCellHeight) * inverseHeight;
        const float vTop = 1.0f - y0 * inverseHeight;
        GlyphVertex* quad = &r.vertices[4 * j];
        quad[0] = {0.0f, 1.0f, 0.0f, uLeft, vBottom};   // bottom left on screen
        quad[1] = {1.0f, 1.0f, 0.0f, uRight, vBottom};  // bottom right
        quad[2] = {1.0f, 0.0f, 0.0f, uRight, vTop};     // top right
        quad[3] = {0.0f, 0.0f, 0.0f, uLeft, vTop};      // top left
        // (0, 1, 2) and (2, 3, 0): counter-clockwise on screen under the y-down projection.
        const auto base = static_cast<uint16_t>(4 * j);
        uint16_t* six = &r.indices[6 * j];
        six[0] = base;
        six[1] = static_cast<uint16_t>(base + 1);
        six[2] = static_cast<uint16_t>(base + 2);
        six[3] = static_cast<uint16_t>(base + 2);
        six[4] = static_cast<uint16_t>(base + 3);
        six[5] = base;
    }
}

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

// Glyph boxes from the sheet's alpha. The sheet is decoded again because the texture keeps no
// pixels; rows come bottom first, as the texture has them. Bytes 128..255 show 0..127's cells.
void findGlyphBoxes(TextRenderer& r, const unsigned char* fontData, std::size_t size) {
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_set_flip_vertically_on_load(1);
    // The same bytes made the texture a moment ago, so their size fits the decoder's int.
    unsigned char* pixels =
        stbi_load_from_memory(fontData, static_cast<int>(size), &width, &height, &channels, 4);
    if (pixels == nullptr) fail("cannot decode the font sheet for its glyph boxes");
    const int32_t rows = height / glyphCellHeight;
    for (int32_t j = 0; j < glyphCount; ++j) {
        const int32_t column = j % fontColumns;
        const int32_t row = (j / fontColumns) % rows;
        int32_t left = glyphCellWidth, right = 0, top = glyphCellHeight, bottom = 0;
        for (int32_t y = 0; y < glyphCellHeight; ++y) {
            const int32_t sheetRow =
                height - 1 - (row * glyphCellHeight + y);  // counted from the top
            for (int32_t x = 0; x < glyphCellWidth; ++x) {
                if (pixels[(sheetRow * width + column * glyphCellWidth + x) * 4 + 3] == 0) continue;
                if (x < left) left = x;
                if (x + 1 > right) right = x + 1;
                if (y < top) top = y;
                if (y + 1 > bottom) bottom = y + 1;
            }
        }
        GlyphBox& box = r.glyphBoxes[j];
        if (right == 0) {
            box = GlyphBox{};
            continue;
        }
        box.left = static_cast<uint8_t>(left > 0 ? left - 1 : 0);
        box.right = static_cast<uint8_t>(right < glyphCellWidth ? right + 1 : glyphCellWidth);
        box.top = static_cast<uint8_t>(top > 0 ? top - 1 : 0);
        box.bottom = static_cast<uint8_t>(bottom < glyphCellHeight ? bottom + 1 : glyphCellHeight);
    }
    stbi_image_free(pixels);
}

constexpr int32_t largestBatch = 65536 / 4;  // four vertices a quad, 16-bit indices

// Prepared texts sample the font on a texture unit of their own, where it stays bound for good,
// so that drawing one needs no texture bind. Every other draw of the program uses unit 0.
constexpr GLint batchFontUnit = 1;

void buildBatchProgram(TextRenderer& r) {
    createProgram(r.batchProgram, textBatchVertexSource, textBatchFragmentSource);
    r.batchProjection = findUniform(r.batchProgram, "projection");
    r.batchModel = findUniform(r.batchProgram, "model");
    useProgram(r.batchProgram.id);
    setSamplerUnit(r.batchProgram, "fTex", batchFontUnit);
    glActiveTexture(GL_TEXTURE0 + batchFontUnit);
    glBindTexture(GL_TEXTURE_2D, r.font.id);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace

void createTextRenderer(TextRenderer& r, const unsigned char* fontData, std::size_t size) {
    r.font = createTexture(fontData, size, GL_REPEAT, GL_REPEAT);
    if (r.font.id == 0) fail("cannot load the font texture");
    r.glyphWidth = glyphCellWidth;
    r.glyphHeight = glyphCellHeight;
    fillGlyphMesh(r);
    findGlyphBoxes(r, fontData, size);
    createProgram(r.program, texturedQuadVertexSource, texturedQuadFragmentSource);
    r.projection = findUniform(r.program, "projection");
    r.model = findUniform(r.program, "model");
    r.rgba = findUniform(r.program, "rgba");
    r.mesh = createMeshBuffers(r.vertices, sizeof(r.vertices), r.indices, sizeof(r.indices),
                               vertexStrideBytes, {{3, 0}, {2, offsetof(GlyphVertex, u)}});
    buildBatchProgram(r);
}

void drawText(TextRenderer& r, const char* text, Vec2 position, Vec4 colour, Vec2 scale,
              ScreenLayout screen) {
    const float advance = static_cast<float>(r.glyphWidth) * scale.x;
    const float lineHeight = static_cast<float>(r.glyphHeight) * scale.y;
    const Mat4 cellScale = ::scale(identityMatrix, {advance, lineHeight, 0.0f});
    const Mat4 projection = orthoPixels(screen.width, screen.height);

    useProgram(r.program.id);
    glBindVertexArray(r.mesh.vao);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.font.id);

    walkGlyphs(text, advance, lineHeight, [&](unsigned char c, float penX, float penY) {
        // The window size can change between calls (F11); the colour between pages' passes.
        // Set at the first glyph, so that a text with nothing to draw uploads nothing.
        setUniform(r.projection, projection);
        setUniform(r.rgba, colour);
        setUniform(
            r.model,
            translate(identityMatrix, {position.x + penX, position.y + penY, 0.0f}) * cellScale);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(indexBytesPerGlyph * c));
    });
}

int32_t countGlyphQuads(const char* text) {
    int32_t count = 0;
    walkGlyphs(text, 0.0f, 0.0f, [&](unsigned char, float, float) { ++count; });
    return count;
}

void createTextBatch(TextBatch& batch, int32_t capacity) {
    batch.capacity = capacity < largestBatch ? capacity : largestBatch;
    batch.quadCount = 0;
    const auto quads = static_cast<std::size_t>(batch.capacity);
    batch.vertices = new (std::nothrow) TextBatchVertex[quads * 4];
    auto* indices = new (std::nothrow) uint16_t[quads * 6];
    if (batch.vertices == nullptr || indices == nullptr) fail("out of memory for a prepared text");
    for (std::size_t q = 0; q < quads; ++q) {
        // (0, 1, 2) and (2, 3, 0) of each quad, as in the glyph mesh: front faces on screen.
        const auto base = static_cast<uint16_t>(4 * q);
        const uint16_t six[6] = {base,
                                 static_cast<uint16_t>(base + 1),
                                 static_cast<uint16_t>(base + 2),
                                 static_cast<uint16_t>(base + 2),
                                 static_cast<uint16_t>(base + 3),
                                 base};
        for (std::size_t i = 0; i < 6; ++i) indices[6 * q + i] = six[i];
    }

    glGenBuffers(1, &batch.vbo);
    glGenBuffers(1, &batch.ebo);
    glGenVertexArrays(1, &batch.vao);
    glBindVertexArray(batch.vao);
    glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * 4 * sizeof(TextBatchVertex)),
                 nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * 6 * sizeof(uint16_t)),
                 indices, GL_STATIC_DRAW);
    constexpr GLsizei stride = sizeof(TextBatchVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TextBatchVertex, u)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TextBatchVertex, r)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    delete[] indices;  // uploaded; the vertices stay as the staging area of every fill
}

void fillTextBatch(const TextRenderer& r, TextBatch& batch, const char* text, Vec2 scale,
                   const TextLayer* layers, int32_t layerCount) {
    const float advance = static_cast<float>(r.glyphWidth) * scale.x;
    const float lineHeight = static_cast<float>(r.glyphHeight) * scale.y;
    const float inverseWidth = 1.0f / static_cast<float>(r.font.width);
    const float inverseHeight = 1.0f / static_cast<float>(r.font.height);
    int32_t quads = 0;
    float leftmost = std::numeric_limits<float>::infinity();
    for (int32_t layer = 0; layer < layerCount; ++layer) {
        const TextLayer& l = layers[layer];
        walkGlyphs(text, advance, lineHeight, [&](unsigned char c, float penX, float penY) {
            const GlyphBox& box = r.glyphBoxes[c];
            if (quads == batch.capacity || box.left == box.right) return;
            // The cell's corner as drawText places it, then the box's corners in the cell's pixels
            // and their texture coordinates, as the glyph mesh makes them for the whole cell.
            const float left = l.position.x + penX;
            const float top = l.position.y + penY;
            const float cellX = static_cast<float>(glyphCellWidth * (c % fontColumns));
            const float cellY = static_cast<float>(glyphCellHeight * (c / fontColumns));
            const float x0 = left + static_cast<float>(box.left) * scale.x;
            const float x1 = left + static_cast<float>(box.right) * scale.x;
            const float y0 = top + static_cast<float>(box.top) * scale.y;
            const float y1 = top + static_cast<float>(box.bottom) * scale.y;
            const float u0 = (cellX + static_cast<float>(box.left)) * inverseWidth;
            const float u1 = (cellX + static_cast<float>(box.right)) * inverseWidth;
            const float v0 = 1.0f - (cellY + static_cast<float>(box.top)) * inverseHeight;
            const float v1 = 1.0f - (cellY + static_cast<float>(box.bottom)) * inverseHeight;
            const Vec4 k = l.colour;
            TextBatchVertex* quad = &batch.vertices[4 * quads];
            // Bottom left, bottom right, top right, top left: the glyph mesh's order and winding.
            quad[0] = {x0, y1, 0.0f, u0, v1, k.x, k.y, k.z, k.w};
            quad[1] = {x1, y1, 0.0f, u1, v1, k.x, k.y, k.z, k.w};
            quad[2] = {x1, y0, 0.0f, u1, v0, k.x, k.y, k.z, k.w};
            quad[3] = {x0, y0, 0.0f, u0, v0, k.x, k.y, k.z, k.w};
            if (x0 < leftmost) leftmost = x0;
            ++quads;
        });
    }
    batch.quadCount = quads;
    batch.left = leftmost;
    glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
    glBufferSubData(
        GL_ARRAY_BUFFER, 0,
        static_cast<GLsizeiptr>(quads) * 4 * static_cast<GLsizeiptr>(sizeof(TextBatchVertex)),
        batch.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void drawTextBatch(TextRenderer& r, const TextBatch& batch, Vec2 shift, ScreenLayout screen) {
    if (batch.quadCount == 0 || batch.left + shift.x >= static_cast<float>(screen.width)) return;
    useProgram(r.batchProgram.id);
    glBindVertexArray(batch.vao);
    setUniform(r.batchProjection, orthoPixels(screen.width, screen.height));
    setUniform(r.batchModel, translate(identityMatrix, {shift.x, shift.y, 0.0f}));
    glDrawElements(GL_TRIANGLES, 6 * batch.quadCount, GL_UNSIGNED_SHORT, nullptr);
}
