#include "scenes/quad.h"

#include "gfx/shader_program.h"

Quad createQuad(const char* vertexSource, const char* fragmentSource, const float (&vertices)[16]) {
    Quad quad;
    // The callers' corners go round counter-clockwise on screen under the y-down pixel
    // projection (and in clip space).
    uint16_t indices[6];
    fillQuadIndices(indices, 1);
    createProgram(quad.program, vertexSource, fragmentSource);
    // The shader's position is a vec3; with two components given, z reads as 0.
    quad.mesh = createMeshBuffers(vertices, sizeof vertices, indices, sizeof indices,
                                  4 * sizeof(float), {{2, 0}, {2, 2 * sizeof(float)}});
    return quad;
}
