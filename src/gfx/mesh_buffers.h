// The vertex array set-up shared by every mesh: a vertex buffer and an element buffer filled
// once (GL_STATIC_DRAW), recorded in a vertex array with float attributes 0, 1, ... in the
// order given. Main thread, GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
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

// Leaves no array buffer and no vertex array bound; the element buffer stays recorded in the
// vertex array.
MeshBuffers createMeshBuffers(const void* vertices, GLsizeiptr vertexBytes, const void* indices,
                              GLsizeiptr indexBytes, GLsizei stride,
                              std::initializer_list<FloatAttribute> attributes);
