// The director's scene choice from sampled song positions, and the floor mesh it draws:
// logic that needs no GL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "scenes/director.h"
#include "scenes/floor.h"

namespace {

FrameInputs at(int32_t order, int32_t row, bool playing = true, bool havePosition = true) {
    FrameInputs inputs;
    inputs.time = 1.0f;
    inputs.playing = playing;
    inputs.havePosition = havePosition;
    inputs.orderIndex = order;
    inputs.row = row;
    return inputs;
}

// Runs the sampled positions through a fresh director and returns the scene after each.
std::vector<int32_t> scenesFor(const std::vector<FrameInputs>& frames) {
    SceneDirector director;
    std::vector<int32_t> scenes;
    for (const FrameInputs& inputs : frames) {
        advanceSongPosition(director, inputs);
        chooseScene(director);
        scenes.push_back(director.scene);
    }
    return scenes;
}

TEST(SceneChoice, FollowsChangesOfTheSampledOrder) {
    struct Case {
        const char* name;
        std::vector<FrameInputs> frames;
        std::vector<int32_t> scenes;
    };
    const Case cases[] = {
        {"opening, then order 1 starts the main scene",
         {at(0, 0), at(0, 63), at(1, 0), at(1, 1)},
         {0, 0, 1, 1}},
        {"orders 2 and up keep the scene", {at(0, 0), at(2, 0), at(3, 0)}, {0, 0, 0}},
        {"back to order 0 returns to the opening", {at(1, 0), at(2, 0), at(0, 0)}, {1, 1, 0}},
        {"order 1 again after a later order stays in the main scene",
         {at(1, 0), at(2, 0), at(1, 0)},
         {1, 1, 1}},
        {"not playing: the position is not sampled", {at(1, 0, false), at(1, 0, false)}, {0, 0}},
        {"playing without a player: nothing changes", {at(1, 0, true, false)}, {0}},
        {"a pause between samples still sees the change",
         {at(0, 60), at(1, 0, false), at(1, 0)},
         {0, 0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(scenesFor(c.frames), c.scenes) << c.name;
}

TEST(SceneChoice, NotPlayingKeepsBothSampledPairs) {
    SceneDirector director;
    advanceSongPosition(director, at(0, 55));
    advanceSongPosition(director, at(0, 56));
    advanceSongPosition(director, at(3, 9, false));
    EXPECT_EQ(director.rowBefore, 55);
    EXPECT_EQ(director.rowNow, 56);
    EXPECT_EQ(director.orderNow, 0);
    EXPECT_FLOAT_EQ(director.timeNow, 1.0f);  // the clock still advances
}

TEST(SceneChoice, FlashRowsAreTheEvenRowsFrom56To62) {
    std::vector<int32_t> flashes;
    for (int32_t row = 0; row < 64; ++row) {
        if (isFlashRow(row)) flashes.push_back(row);
    }
    EXPECT_EQ(flashes, (std::vector<int32_t>{56, 58, 60, 62}));
}

TEST(FloorMesh, SquaresAreUnitQuadsCentredOnTheOriginWithAlternatingColours) {
    static FloorMesh floor;  // large: keep it off the stack
    fillFloorMesh(floor);
    const auto vertex = [&](int32_t index) {
        return &floor.vertices[index * floorFloatsPerVertex];
    };

    struct Case {
        int32_t row, col;
        bool even;
    };
    for (const Case& c : {Case{0, 0, true}, Case{23, 23, true}, Case{0, 1, false},
                          Case{1, 0, false}, Case{12, 12, true}}) {
        const int32_t square = c.row * 24 + c.col;
        const Vec3* colours = c.even ? evenSquareColours : oddSquareColours;
        const float x0 = c.col - 12.0f;
        const float z0 = c.row - 12.0f;
        const float corners[4][2] = {{x0, z0 + 1}, {x0 + 1, z0 + 1}, {x0 + 1, z0}, {x0, z0}};
        for (int32_t k = 0; k < 4; ++k) {
            const float* v = vertex(square * 4 + k);
            EXPECT_EQ(v[0], corners[k][0]);
            EXPECT_EQ(v[1], 0.0f);
            EXPECT_EQ(v[2], corners[k][1]);
            EXPECT_EQ(v[3], colours[k].x);
            EXPECT_EQ(v[4], colours[k].y);
            EXPECT_EQ(v[5], colours[k].z);
        }
    }
    uint32_t bits;
    std::memcpy(&bits, &evenSquareColours[0].x, sizeof bits);
    EXPECT_EQ(bits, 0x3F4DCDCEu);  // 205 / 255

    // Every triangle is counter-clockwise seen from above (+y), and the last index is 2,303.
    uint16_t largest = 0;
    for (int32_t t = 0; t < floorIndexCount / 3; ++t) {
        const float* a = vertex(floor.indices[3 * t]);
        const float* b = vertex(floor.indices[3 * t + 1]);
        const float* c = vertex(floor.indices[3 * t + 2]);
        // y of (b - a) x (c - a): positive when counter-clockwise looking down the -y axis.
        const float crossY = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
        ASSERT_GT(crossY, 0.0f) << "triangle " << t;
        for (int32_t k = 0; k < 3; ++k) largest = std::max(largest, floor.indices[3 * t + k]);
    }
    EXPECT_EQ(largest, floorVertexCount - 1);
}

TEST(OrbitCamera, CirclesTheOriginAtHeightFour) {
    Camera camera;
    updateCamera(camera, 0.0f);
    EXPECT_FLOAT_EQ(camera.eye.x, 0.0f);
    EXPECT_FLOAT_EQ(camera.eye.y, 4.0f);
    EXPECT_FLOAT_EQ(camera.eye.z, 10.0f);
    // Looking at the origin: it lies straight ahead, at the eye's distance.
    const float distance = std::sqrt(116.0f);
    EXPECT_NEAR(camera.view.m[14], -distance, 1e-5f);
    EXPECT_NEAR(camera.view.m[12], 0.0f, 1e-6f);
    EXPECT_NEAR(camera.view.m[13], 0.0f, 1e-5f);

    for (float t : {1.0f, 7.85f, 20.0f}) {
        updateCamera(camera, t);
        EXPECT_EQ(camera.eye.y, 4.0f);
        EXPECT_NEAR(camera.eye.x, 10.0f * std::sin(0.4f * t), 1e-5f);
        EXPECT_NEAR(camera.eye.z, 10.0f * std::cos(0.4f * t), 1e-5f);
        EXPECT_NEAR(camera.view.m[14], -distance, 1e-4f);
    }
}

// Days into the main scene the eye is still where the orbit puts it, to the precision of the
// first minutes: the angle is not formed from a clock that has lost its fractions.
TEST(OrbitCamera, KeepsItsPrecisionAfterDays) {
    Camera camera;
    for (const double t : {3 * 86400.0 + 1.0, 3 * 86400.0 + 7.85, 30 * 86400.0 + 20.0}) {
        updateCamera(camera, t);
        const double angle = t * static_cast<double>(0.4f);
        EXPECT_NEAR(camera.eye.x, 10.0 * std::sin(angle), 2e-5) << t;
        EXPECT_NEAR(camera.eye.z, 10.0 * std::cos(angle), 2e-5) << t;
    }
}

}  // namespace
