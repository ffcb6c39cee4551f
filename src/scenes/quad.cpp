#include "scenes/quad.h"

#include "gfx/shader_program.h"

namespace {

// Counter-clockwise on screen under the y-down pixel projection (and in clip space).
constexpr uint16_t quadIndices[6] = {0, 1, 2, 2, 3, 0};

}  // namespace

Quad createQuad(const char* vertexSource, const char* fragmentSource, const float (&vertices)[16]) {
    Quad quad;
    createProgram(quad.program, vertexSource, fragmentSource);
    // The shader's position is a vec3; with two components given, z reads as 0.
    quad.mesh = createMeshBuffers(vertices, sizeof vertices, quadIndices, sizeof quadIndices,
                                  4 * sizeof(float), {{2, 0}, {2, 2 * sizeof(float)}});
    return quad;
}
