// The vertex array set-up shared by every mesh: a vertex buffer and an element buffer, recorded
// in a vertex array with float attributes 0, 1, ... in the order given, and the index order of
// every mesh made of quads. Main thread, GL context current (fillQuadIndices: none).
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

struct MeshBuffers {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
};

// One float attribute: its component count and its byte offset in a vertex.
struct FloatAttribute {
    GLint components = 0;
    std::size_t offset = 0;
};

// Both buffers are filled once (GL_STATIC_DRAW); with `vertices` null the vertex buffer is only
// sized, for vertices streamed into it later (GL_DYNAMIC_DRAW). Leaves no array buffer and no
// vertex array bound; the element buffer stays recorded in the vertex array.
MeshBuffers createMeshBuffers(const void* vertices, GLsizeiptr vertexBytes, const void* indices,
                              GLsizeiptr indexBytes, GLsizei stride,
                              std::initializer_list<FloatAttribute> attributes);

// Two triangles over each quad's four vertices, (0, 1, 2) and (2, 3, 0), quad after quad. With
// the corners going round the quad counter-clockwise as it is seen, both are front faces under
// the back-face culling the scenes use.
constexpr void fillQuadIndices(uint16_t* indices, int32_t quadCount) {
    constexpr uint16_t corners[6] = {0, 1, 2, 2, 3, 0};
    for (int32_t quad = 0; quad < quadCount; ++quad) {
        for (int32_t i = 0; i < 6; ++i)
            indices[6 * quad + i] = static_cast<uint16_t>(4 * quad + corners[i]);
    }
}
