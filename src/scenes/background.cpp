#include "scenes/background.h"

#include <GLES3/gl3.h>

#include <cmath>

#include "gfx/shader_program.h"
#include "shader_sources.h"

namespace {

// Clip-space corners with texture coordinates, v = 0 at the top of the window.
constexpr float quadVertices[16] = {-1.0f, -1.0f, 0.0f, 1.0f,  //
                                    1.0f,  -1.0f, 1.0f, 1.0f,  //
                                    1.0f,  1.0f,  1.0f, 0.0f,  //
                                    -1.0f, 1.0f,  0.0f, 0.0f};

}  // namespace

void createBackground(Background& background) {
    background.quad = createQuad(backgroundVertexSource, backgroundFragmentSource, quadVertices);
    background.time = findUniform(background.quad.program, "time");
}

void sendBackgroundSize(Background& background, ScreenLayout screen) {
    if (screen.width == background.resWidth && screen.height == background.resHeight) return;
    const GLuint id = background.quad.program.id;
    useProgram(id);
    const float res[3] = {static_cast<float>(screen.width), static_cast<float>(screen.height),
                          0.0f};
    glUniform3fv(glGetUniformLocation(id, "res"), 1, res);
    background.resWidth = screen.width;
    background.resHeight = screen.height;
}

void drawBackground(Background& background, double sceneSeconds) {
    useProgram(background.quad.program.id);
    glBindVertexArray(background.quad.mesh.vao);
    setUniform(background.time, static_cast<float>(std::fmod(sceneSeconds, backgroundPeriodSeconds)));
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
}
