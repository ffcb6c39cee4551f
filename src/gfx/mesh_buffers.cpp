/*
 * Builds a mesh's GL objects while its vertex array is bound, so that binding that array alone
 * later brings back attributes and indices.
 */
#include "gfx/mesh_buffers.h"

MeshBuffers createMeshBuffers(const void* vertices, GLsizeiptr vertexBytes, const void* indices,
                              GLsizeiptr indexBytes, GLsizei stride,
                              std::initializer_list<FloatAttribute> attributes) {
    MeshBuffers mesh;
    glGenBuffers(1, &mesh.vbo);
    glGenBuffers(1, &mesh.ebo);
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, vertices,
                 vertices == nullptr ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    // The vertex array records this binding, so the element buffer must stay bound until that
    // array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indices, GL_STATIC_DRAW);
    GLuint location = 0;
    for (const FloatAttribute& attribute : attributes) {
        // Captures the vertex buffer bound now, so unbinding it below loses nothing; attributes
        // {3, 0}, {2, 12} get locations 0 and 1.
        glVertexAttribPointer(location, attribute.components, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(attribute.offset));
        glEnableVertexAttribArray(location);
        ++location;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    return mesh;
}
