#include "scenes/floor.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <numbers>

#include "gfx/shader_program.h"
#include "shader_sources.h"

namespace {

constexpr Vec3 byteColour(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f};
}

constexpr float cameraRadius = 10.0f;
constexpr float cameraRadiansPerSecond = 0.4f;  // one turn about every 15.7 seconds
// The time of one turn, 5 pi seconds at this speed.
constexpr double cameraTurnSeconds = 2.0 * std::numbers::pi / cameraRadiansPerSecond;
constexpr float fieldOfViewRadians = 60.0f * std::numbers::pi_v<float> / 180.0f;
constexpr float nearPlane = 0.1f;
constexpr float farPlane = 1000.0f;

}  // namespace

// Each square shades from its lighter edge (z0 + 1) to its darker edge (z0).
const Vec3 evenSquareColours[4] = {byteColour(205, 240, 252), byteColour(172, 230, 251),
                                   byteColour(90, 206, 247), byteColour(90, 206, 247)};
// Entries follow the corner order of fillFloorMesh: 0 and 1 lie on the z0 + 1 edge, 2 and 3 on the
// z0 edge. The last two are equal, so that edge has one flat colour.
const Vec3 oddSquareColours[4] = {byteColour(252, 230, 232), byteColour(250, 205, 210),
                                  byteColour(247, 173, 181), byteColour(247, 173, 181)};

void fillFloorMesh(FloorMesh& floor) {
    const int32_t half = floorSquaresPerSide / 2;
    for (int32_t row = 0; row < floorSquaresPerSide; ++row) {
        for (int32_t col = 0; col < floorSquaresPerSide; ++col) {
            const int32_t square = row * floorSquaresPerSide + col;
            const float x0 = static_cast<float>(col - half);
            const float z0 = static_cast<float>(row - half);
            // Counter-clockwise seen from above, so culling keeps the floor's top side only.
            const Vec3 corners[4] = {{x0, 0.0f, z0 + 1.0f},
                                     {x0 + 1.0f, 0.0f, z0 + 1.0f},
                                     {x0 + 1.0f, 0.0f, z0},
                                     {x0, 0.0f, z0}};
            const Vec3* colours = (row + col) % 2 == 0 ? evenSquareColours : oddSquareColours;
            for (int32_t k = 0; k < 4; ++k) {
                float* v = &floor.vertices[(square * 4 + k) * floorFloatsPerVertex];
                v[0] = corners[k].x;
                v[1] = corners[k].y;
                v[2] = corners[k].z;
                v[3] = colours[k].x;
                v[4] = colours[k].y;
                v[5] = colours[k].z;
            }
        }
    }
    fillQuadIndices(floor.indices, floorSquareCount);
}

void createFloor(Floor& floor) {
    // 62 KB, needed only until the upload: static rather than on the stack, and kept out of
    // the show record so that the record stays small.
    static FloorMesh mesh;
    fillFloorMesh(mesh);
    createProgram(floor.program, floorVertexSource, floorFragmentSource);
    floor.mesh =
        createMeshBuffers(mesh.vertices, sizeof mesh.vertices, mesh.indices, sizeof mesh.indices,
                          floorFloatsPerVertex * sizeof(float), {{3, 0}, {3, 3 * sizeof(float)}});
    floor.projection = findUniform(floor.program, "projection");
    floor.view = findUniform(floor.program, "view");
}

void updateFloorProjection(Camera& camera, Floor& floor, ScreenLayout screen) {
    // An aspect of 1 is passed because m[0] is replaced next. At 60 degrees f is about 1.732, so a
    // 1600 x 800 screen gets 1.732 / 1600 * 800 = 0.866.
    camera.projection = perspective(fieldOfViewRadians, 1.0f, nearPlane, farPlane);
    // The aspect enters as f / width x height, in that order, rather than f / (width / height).
    camera.projection.m[0] = camera.projection.m[5] / static_cast<float>(screen.width) *
                             static_cast<float>(screen.height);
    useProgram(floor.program.id);
    setUniform(floor.projection, camera.projection);
}

void updateCamera(Camera& camera, double sceneSeconds) {
    // The turn time comes from the same speed constant, so the wrap falls on a full circle and the
    // view does not jump. At 20 seconds the remainder is about 4.29, an angle of about 1.72
    // radians.
    const float turnSeconds = static_cast<float>(std::fmod(sceneSeconds, cameraTurnSeconds));
    const float angle = turnSeconds * cameraRadiansPerSecond;
    // Angle 0 puts the eye at x = 0, z = 10. The height y is left untouched.
    camera.eye.x = cameraRadius * std::sin(angle);
    camera.eye.z = cameraRadius * std::cos(angle);
    camera.view = lookAt(camera.eye, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
}

void drawFloor(Floor& floor, const Camera& camera) {
    useProgram(floor.program.id);
    setUniform(floor.view, camera.view);
    glBindVertexArray(floor.mesh.vao);
    glDrawElements(GL_TRIANGLES, floorIndexCount, GL_UNSIGNED_SHORT, nullptr);
}
