#include "scenes/background.h"

#include <GLES3/gl3.h>

#include "gfx/display_state.h"
#include "gfx/shader_program.h"
#include "shader_sources.h"

BackgroundQuad backgroundQuad;

namespace {

// Clip-space corners with texture coordinates, v = 0 at the top of the window.
constexpr float quadVertices[16] = {-1.0f, -1.0f, 0.0f, 1.0f,  //
                                    1.0f,  -1.0f, 1.0f, 1.0f,  //
                                    1.0f,  1.0f,  1.0f, 0.0f,  //
                                    -1.0f, 1.0f,  0.0f, 0.0f};
constexpr uint16_t quadIndices[6] = {0, 1, 2, 2, 3, 0};

}  // namespace

void buildBackground() {
    glGenBuffers(1, &backgroundQuad.vbo);
    glGenBuffers(1, &backgroundQuad.ebo);
    glGenVertexArrays(1, &backgroundQuad.vao);
    backgroundQuad.program = new ShaderProgram;
    buildProgram(*backgroundQuad.program, backgroundVertexSource, backgroundFragmentSource);
    glBindVertexArray(backgroundQuad.vao);
    glBindBuffer(GL_ARRAY_BUFFER, backgroundQuad.vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quadVertices, quadVertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, backgroundQuad.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quadIndices, quadIndices, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

bool sendBackgroundSize() {
    if (displayState.width == backgroundQuad.resWidth &&
        displayState.height == backgroundQuad.resHeight) {
        return false;
    }
    const GLuint id = backgroundQuad.program->id;
    useProgram(id);
    const float res[3] = {static_cast<float>(displayState.width),
                          static_cast<float>(displayState.height), 0.0f};
    glUniform3fv(glGetUniformLocation(id, "res"), 1, res);
    backgroundQuad.resWidth = displayState.width;
    backgroundQuad.resHeight = displayState.height;
    return true;
}

void drawBackground(float sceneSeconds) {
    const GLuint id = backgroundQuad.program->id;
    useProgram(id);
    glBindVertexArray(backgroundQuad.vao);
    glUniform1f(glGetUniformLocation(id, "time"), sceneSeconds);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
}
