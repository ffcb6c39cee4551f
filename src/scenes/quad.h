// The set-up shared by every quad the scenes draw (background, logo, badge).
#pragma once

#include "gfx/mesh_buffers.h"
#include "gfx/shader_program.h"

struct Quad {
    ShaderProgram program;
    MeshBuffers mesh;
};

// A program from the two sources and a vertex array over four (x, y, u, v) vertices with the
// indices 0, 1, 2, 2, 3, 0: attribute 0 takes x, y (a vec3 input reads z as 0) and attribute 1
// takes u, v.
Quad createQuad(const char* vertexSource, const char* fragmentSource, const float (&vertices)[16]);
