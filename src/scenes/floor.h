// The chequered floor of the main scene, a square of unit squares centred on the origin at height
// 0, and the camera that circles it at radius 10 and height 4, looking at the origin. Main thread
// only; everything but fillFloorMesh, updateCamera and the colour tables needs the GL context.
#pragma once

#include <cstdint>

#include "gfx/math.h"
#include "gfx/mesh_buffers.h"
#include "gfx/screen_layout.h"
#include "gfx/shader_program.h"

constexpr int32_t floorSquaresPerSide = 24;
constexpr int32_t floorSquareCount = floorSquaresPerSide * floorSquaresPerSide;
constexpr int32_t floorVertexCount = floorSquareCount * 4;
constexpr int32_t floorIndexCount = floorSquareCount * 6;
static_assert(floorVertexCount <= 65536, "the floor's indices are 16-bit");
constexpr int32_t floorFloatsPerVertex = 6;  // x, y, z, r, g, b

// The mesh as uploaded: positions and colours of every square's four corners, two triangles
// per square.
struct FloorMesh {
    float vertices[floorVertexCount * floorFloatsPerVertex] = {};
    uint16_t indices[floorIndexCount] = {};
};

struct Floor {
    ShaderProgram program;
    MeshBuffers mesh;
    CachedUniform projection;  // set when the layout changes
    CachedUniform view;        // set every frame
};

// The eye circles the origin; its view and the perspective projection are uploaded to the
// floor program.
struct Camera {
    Vec3 eye = {0.0f, 4.0f, -4.0f};  // y is always 4; x and z orbit
    Mat4 view;                       // the frame's view, uploaded as "view"
    Mat4 projection;                 // uploaded as "projection" by updateFloorProjection only
};

// Per-vertex colours of a square (vertex order of the mesh), byte values / 255.
extern const Vec3 evenSquareColours[4];  // light blues, row + column even
extern const Vec3 oddSquareColours[4];   // light pinks, row + column odd

// Fills vertices and indices; no GL.
void fillFloorMesh(FloorMesh& mesh);

// Program and GL buffers, the mesh filled and uploaded.
void createFloor(Floor& floor);

// Perspective projection for the screen, uploaded to the floor program.
void updateFloorProjection(Camera& camera, Floor& floor, ScreenLayout screen);

// Eye and view matrix for `sceneSeconds` since the main scene was entered. The orbit repeats
// after one turn, so the angle is formed from the scene time reduced modulo a turn's time, in
// double, and keeps its precision however long the scene has run.
void updateCamera(Camera& camera, double sceneSeconds);

void drawFloor(Floor& floor, const Camera& camera);
