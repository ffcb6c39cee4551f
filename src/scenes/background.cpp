#include "scenes/background.h"

#include <GLES3/gl3.h>

#include "gfx/display_state.h"
#include "gfx/shader_program.h"
#include "scenes/quad.h"
#include "shader_sources.h"

BackgroundQuad backgroundQuad;

namespace {

// Clip-space corners with texture coordinates, v = 0 at the top of the window.
constexpr float quadVertices[16] = {-1.0f, -1.0f, 0.0f, 1.0f,  //
                                    1.0f,  -1.0f, 1.0f, 1.0f,  //
                                    1.0f,  1.0f,  1.0f, 0.0f,  //
                                    -1.0f, 1.0f,  0.0f, 0.0f};

}  // namespace

void buildBackground() {
    buildQuad(backgroundQuad.program, backgroundQuad.vao, backgroundQuad.vbo, backgroundQuad.ebo,
              backgroundVertexSource, backgroundFragmentSource, quadVertices);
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
