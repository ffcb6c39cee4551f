/*
 * Draws a full-window quad whose shader takes two uniforms from here. createBackground runs first,
 * since it builds the program and finds both uniforms in it. The size is sent apart from drawing
 * because a uniform keeps its value in its program, so it has to be sent once before the first
 * draw.
 */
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
    background.res = findUniform(background.quad.program, "res");
    background.time = findUniform(background.quad.program, "time");
}

void sendBackgroundSize(Background& background, ScreenLayout screen) {
    // Uniforms belong to the program in use, so this one is bound before its size is set.
    useProgram(background.quad.program.id);
    setUniform(background.res,
               Vec3{static_cast<float>(screen.width), static_cast<float>(screen.height), 0.0f});
}

void drawBackground(Background& background, double sceneSeconds) {
    useProgram(background.quad.program.id);
    glBindVertexArray(background.quad.mesh.vao);
    setUniform(background.time,
               static_cast<float>(std::fmod(sceneSeconds, backgroundPeriodSeconds)));
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
}
