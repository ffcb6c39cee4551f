// The chequered floor of the main scene, 24 x 24 unit squares centred on the origin at height 0,
// and the camera that circles it at radius 10 and height 4, looking at the origin.
// Main thread only; everything but buildFloorMesh, updateCamera and the colour tables needs
// the GL context.
#pragma once

#include <cstdint>

#include "gfx/math.h"

struct ShaderProgram;

constexpr int32_t floorSquaresPerSide = 24;
constexpr int32_t floorSquareCount = floorSquaresPerSide * floorSquaresPerSide;
constexpr int32_t floorVertexCount = floorSquareCount * 4;  // 2,304
constexpr int32_t floorIndexCount = floorSquareCount * 6;   // 3,456
constexpr int32_t floorFloatsPerVertex = 6;                 // x, y, z, r, g, b

struct Floor {
    ShaderProgram* program = nullptr;
    uint32_t vao = 0;
    uint32_t vbo = 0;
    uint32_t ebo = 0;
    float vertices[floorVertexCount * floorFloatsPerVertex] = {};
    uint16_t indices[floorIndexCount] = {};
};

extern Floor floorMesh;

// Per-vertex colours of a square (vertex order of the mesh), byte values / 255.
extern const Vec3 evenSquareColours[4];  // light blues, row + column even
extern const Vec3 oddSquareColours[4];   // light pinks, row + column odd

extern Vec3 cameraEye;        // y is always 4; x and z orbit
extern Mat4 viewMatrix;       // the frame's view, uploaded as "view"
extern Mat4 floorProjection;  // uploaded as "projection" by updateFloorProjection only

// Fills vertices and indices; no GL.
void buildFloorMesh(Floor& floor);

// Mesh, program and GL buffers.
void buildFloor();

// Perspective projection for the current window size, uploaded to the floor program.
void updateFloorProjection();

// Eye and view matrix for `sceneSeconds` since the main scene was entered.
void updateCamera(float sceneSeconds);

void drawFloor();
