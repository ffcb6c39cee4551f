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

// The centres' path: offset = (pathHalfWidth sin 4t, pathHalfHeight cos t).
constexpr double pathHalfWidth = 0.4;
constexpr double pathHalfHeight = 0.2;
constexpr double squareTurnsPerSecond = 3.0;  // radians
// The circle's radius: circleBaseRadius + max(0, circlePulse sin t).
constexpr double circleBaseRadius = 0.2;
constexpr double circlePulse = 0.4;

// What one frame of the background hands the shaders.
struct BackgroundFrame {
    Mat4 toShapes;
    float radius;
    float twiceTime;
};

// The window's point uv (its centre at the origin, the height running from -0.5 at the top to
// 0.5 at the bottom, the width scaled by the aspect) is (aspect (u - 0.5), v - 0.5) of the
// texture coordinate (u, v). The centres move on mirrored paths, the square's at -offset and
// the circle's at offset; the square's frame is turned by 3t, with the rotation whose first
// column is (cos, sin). toShapes maps (u, v, 0, 1) to the point in the square's frame (x, y)
// and relative to the circle's centre (z, w).
BackgroundFrame backgroundFrameAt(double sceneSeconds, ScreenLayout screen) {
    const double t = std::fmod(sceneSeconds, backgroundPeriodSeconds);
    const double aspect = static_cast<double>(screen.width) / screen.height;
    const double offsetX = std::sin(4.0 * t) * pathHalfWidth;
    const double offsetY = std::cos(t) * pathHalfHeight;
    const double c = std::cos(squareTurnsPerSecond * t);
    const double s = std::sin(squareTurnsPerSecond * t);
    // uv + offset at u = v = 0, before the square's turn.
    const double squareX = offsetX - 0.5 * aspect;
    const double squareY = offsetY - 0.5;
    const double columns[4][4] = {{c * aspect, s * aspect, aspect, 0.0},  // u
                                  {-s, c, 0.0, 1.0},                      // v
                                  {0.0, 0.0, 0.0, 0.0},
                                  {c * squareX - s * squareY, s * squareX + c * squareY,
                                   -0.5 * aspect - offsetX, -0.5 - offsetY}};
    BackgroundFrame frame;
    for (int32_t i = 0; i < 16; ++i)
        frame.toShapes.m[i] = static_cast<float>(columns[i / 4][i % 4]);
    frame.radius = static_cast<float>(circleBaseRadius + std::fmax(0.0, std::sin(t) * circlePulse));
    frame.twiceTime = static_cast<float>(std::remainder(2.0 * t, backgroundPeriodSeconds));
    return frame;
}

}  // namespace

void createBackground(Background& background) {
    background.quad = createQuad(backgroundVertexSource, backgroundFragmentSource, quadVertices);
    background.toShapes = findUniform(background.quad.program, "toShapes");
    background.radius = findUniform(background.quad.program, "radius");
    background.twiceTime = findUniform(background.quad.program, "twiceTime");
}

void setBackgroundFrame(Background& background, double sceneSeconds, ScreenLayout screen) {
    const BackgroundFrame frame = backgroundFrameAt(sceneSeconds, screen);
    useProgram(background.quad.program.id);
    glBindVertexArray(background.quad.mesh.vao);
    setUniform(background.toShapes, frame.toShapes);
    setUniform(background.radius, frame.radius);
    setUniform(background.twiceTime, frame.twiceTime);
}

void drawBackgroundQuad() { glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr); }
