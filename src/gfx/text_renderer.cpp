#include "gfx/text_renderer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "shader_sources.h"

namespace {

[[noreturn]] void failOutOfMemory() {
    std::fputs("intro: out of memory for the text renderer\n", stderr);
    std::exit(1);
}

constexpr int32_t fontColumns = 32;
constexpr GLsizei vertexStrideBytes = sizeof(GlyphVertex);
constexpr std::size_t indexBytesPerGlyph = 6 * sizeof(uint16_t);

// Glyph j's quad: cell column j % 32, row j / 32 counted from the picture's top. Rows 4..7
// (bytes 128..255) get v below 0 and so, with the repeating texture, show rows 0..3 again.
void fillGlyphMesh(TextRenderer& r) {
    const float inverseWidth = 1.0f / static_cast<float>(r.font->width);
    const float inverseHeight = 1.0f / static_cast<float>(r.font->height);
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

}  // namespace

TextRenderer* createTextRenderer(const unsigned char* fontData, int32_t length) {
    auto* r = new (std::nothrow) TextRenderer;
    if (r == nullptr) failOutOfMemory();
    r->font = createTexture(fontData, length, GL_REPEAT, GL_REPEAT);
    if (r->font == nullptr) {
        std::fputs("intro: cannot load the font texture\n", stderr);
        std::exit(1);
    }
    r->glyphWidth = glyphCellWidth;
    r->glyphHeight = glyphCellHeight;
    fillGlyphMesh(*r);
    r->program = new (std::nothrow) ShaderProgram;
    if (r->program == nullptr) failOutOfMemory();
    createProgram(*r->program, texturedQuadVertexSource, texturedQuadFragmentSource);
    r->mesh = createMeshBuffers(r->vertices, sizeof(r->vertices), r->indices, sizeof(r->indices),
                                vertexStrideBytes, {{3, 0}, {2, offsetof(GlyphVertex, u)}});
    return r;
}

void drawText(TextRenderer& r, const char* text, Vec2 position, Vec4 colour, Vec2 scale,
              ScreenLayout screen) {
    const float advance = static_cast<float>(r.glyphWidth) * scale.x;
    const float lineHeight = static_cast<float>(r.glyphHeight) * scale.y;
    const Mat4 cellScale = ::scale(identityMatrix, {advance, lineHeight, 0.0f});
    const GLuint id = r.program->id;

    useProgram(id);
    glBindVertexArray(r.mesh.vao);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.font->id);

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
        // The window size can change between calls (F11); the colour between pages' passes.
        if (screen.width != r.projectionWidth || screen.height != r.projectionHeight) {
            r.projectionWidth = screen.width;
            r.projectionHeight = screen.height;
            setMat4(id, "projection", orthoPixels(screen.width, screen.height));
        }
        if (colour.x != r.lastRgba.x || colour.y != r.lastRgba.y || colour.z != r.lastRgba.z ||
            colour.w != r.lastRgba.w) {
            r.lastRgba = colour;
            setRgba(id, r.lastRgba);
        }
        const Mat4 model = translate(identityMatrix, {position.x + penX, position.y + penY, 0.0f}) * cellScale;
        setMat4(id, "model", model);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(indexBytesPerGlyph * c));
        penX += advance;
    }
}
