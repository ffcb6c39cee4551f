#include "scenes/quad.h"

#include <GLES3/gl3.h>

#include "gfx/shader_program.h"

namespace {

// Counter-clockwise on screen under the y-down pixel projection (and in clip space).
constexpr uint16_t quadIndices[6] = {0, 1, 2, 2, 3, 0};

}  // namespace

void buildQuad(ShaderProgram*& program, uint32_t& vao, uint32_t& vbo, uint32_t& ebo,
               const char* vertexSource, const char* fragmentSource, const float (&vertices)[16]) {
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glGenVertexArrays(1, &vao);
    program = new ShaderProgram;
    buildProgram(*program, vertexSource, fragmentSource);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quadIndices, quadIndices, GL_STATIC_DRAW);
    // The shader's position is a vec3; with two components given, z reads as 0.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}
