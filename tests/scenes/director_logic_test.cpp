// The director's scene choice from sampled song positions, and the floor mesh it draws:
// logic that needs no GL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "embedded_assets.h"
#include "scenes/director.h"
#include "scenes/flash_rows.h"
#include "scenes/floor.h"

namespace {

FrameInputs at(int32_t order, int32_t row, bool playing = true, bool havePosition = true) {
    FrameInputs inputs;
    inputs.time = 1.0f;
    inputs.playing = playing;
    inputs.havePosition = havePosition;
    inputs.orderIndex = order;
    inputs.nextPictureRow = row;
    return inputs;
}

// A frame handed its own position and, a refresh ahead, the row heard while the next frame shows.
FrameInputs ahead(int32_t order, int32_t row, int32_t nextPictureRow) {
    FrameInputs inputs = at(order, row);
    inputs.nextPictureRow = nextPictureRow;
    return inputs;
}

// Runs the sampled positions through a fresh director as the show draws them, and returns the
// scene after each and whether, looked at before it, the frame was foreseen to enter the main
// scene.
struct Choices {
    std::vector<int32_t> scenes;
    std::vector<bool> foreseenEntries;
};

Choices choicesFor(const std::vector<FrameInputs>& frames) {
    SceneDirector director;
    Choices choices;
    for (const FrameInputs& inputs : frames) {
        choices.foreseenEntries.push_back(entersMainScene(director, inputs));
        advanceSongPosition(director, inputs);
        chooseScene(director);
        director.sceneLastFrame = director.scene;
        choices.scenes.push_back(director.scene);
    }
    return choices;
}

// The frames on which `scenes` (from the opening on) turn to the main scene.
std::vector<bool> entriesOf(const std::vector<int32_t>& scenes) {
    std::vector<bool> entries;
    int32_t before = openingScene;
    for (const int32_t scene : scenes) {
        entries.push_back(scene == mainScene && before != mainScene);
        before = scene;
    }
    return entries;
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
        {"the song's loop enters the main scene again",
         {at(1, 63), at(0, 0), at(0, 63), at(1, 0)},
         {1, 0, 0, 1}},
        {"order 1 again after a later order stays in the main scene",
         {at(1, 0), at(2, 0), at(1, 0)},
         {1, 1, 1}},
        {"not playing: the position is not sampled", {at(1, 0, false), at(1, 0, false)}, {0, 0}},
        {"playing without a player: nothing changes", {at(1, 0, true, false)}, {0}},
        {"a pause between samples still sees the change",
         {at(0, 60), at(1, 0, false), at(1, 0)},
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const Choices choices = choicesFor(c.frames);
        EXPECT_EQ(choices.scenes, c.scenes) << c.name;
        EXPECT_EQ(choices.foreseenEntries, entriesOf(c.scenes)) << c.name;
    }
}

TEST(SceneChoice, NotPlayingKeepsBothSampledPairs) {
    SceneDirector director;
    advanceSongPosition(director, at(0, 55));
    advanceSongPosition(director, at(0, 56));
    advanceSongPosition(director, at(3, 9, false));
    EXPECT_EQ(director.nextPictureRowBefore, 55);
    EXPECT_EQ(director.nextPictureRowNow, 56);
    EXPECT_EQ(director.orderNow, 0);
    EXPECT_FLOAT_EQ(director.timeNow, 1.0f);  // the clock still advances
}

// The scene follows the frame's own position; the opening's colour changes when the row heard
// while the next frame shows becomes a flash row, so that the colour shows with its hit.
TEST(SceneChoice, FlashesFollowTheNextFramesRowTheSceneTheFramesOwn) {
    const int32_t first = openingFlashRows[0];
    const int32_t second = openingFlashRows[1];
    ASSERT_FALSE(isFlashRow(first - 1) || isFlashRow(first + 1));
    struct Frame {
        FrameInputs inputs;
        int32_t scene;
        bool flash;
    };
    const Frame frames[] = {
        {ahead(0, first - 2, first - 1), openingScene, false},
        {ahead(0, first - 1, first), openingScene, true},  // the next frame shows the hit
        {ahead(0, first, first), openingScene, false},  // the frame's own row reaching it is none
        {ahead(0, first, first + 1), openingScene, false},
        {ahead(0, first + 1, second), openingScene, true},
        {at(0, first, false), openingScene, true},  // not playing: the last playing frame's pair
        {ahead(0, second, second), openingScene, false},
        {ahead(0, 63, 0), openingScene, false},  // the next frame already hears order 1
        {ahead(1, 0, 1), mainScene, false},
        {ahead(1, 1, first), mainScene, false},  // flash rows outside the opening change nothing
    };
    SceneDirector director;
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        advanceSongPosition(director, frames[i].inputs);
        chooseScene(director);
        EXPECT_EQ(director.scene, frames[i].scene) << "frame " << i;
        EXPECT_EQ(isFlashStart(director), frames[i].flash) << "frame " << i;
    }
}

// Notes struck in a row of the first order's pattern of the shipped song (4 channels, 64 rows
// of 4-byte cells after the 1084-byte header; the period is the cell's low 12 bits of its first
// two bytes).
int32_t notesInOpeningRow(int32_t row) {
    const std::size_t pattern = moduleImage[952];
    int32_t notes = 0;
    for (std::size_t channel = 0; channel < 4; ++channel) {
        const unsigned char* cell = &moduleImage[1084 + (pattern * 64 + row) * 16 + channel * 4];
        notes += ((cell[0] & 0x0F) << 8 | cell[1]) != 0;
    }
    return notes;
}

// The opening flashes on its hits: the rows after the song's first where every channel strikes
// at once. Between two hits nothing sounds, so each flash stands alone.
TEST(SceneChoice, FlashesComeOnTheOpeningsHits) {
    ASSERT_EQ(moduleImage[950], 17);  // the song as the show was made for it
    std::vector<int32_t> hits, flashes;
    for (int32_t row = 1; row < 64; ++row) {
        if (notesInOpeningRow(row) == 4) hits.push_back(row);
        if (isFlashRow(row)) flashes.push_back(row);
    }
    EXPECT_EQ(flashes, hits);
    ASSERT_GE(hits.size(), 2u);
    for (std::size_t i = 1; i < hits.size(); ++i) {
        for (int32_t row = hits[i - 1] + 1; row < hits[i]; ++row)
            EXPECT_EQ(notesInOpeningRow(row), 0) << "row " << row;
    }
}

// What a viewer sees of the mesh: floorSquaresPerSide squares a side, each a unit, at height 0
// covering the floor's extent about the centre on x and z once each, every square two triangles
// facing up, in two colours that alternate like a chessboard (blue on the square just beyond the
// centre, pink beside it), each square lighter at its far edge (+z) than at its near one.
TEST(FloorMesh, CoversTheFloorWithAlternatingSquaresFacingUp) {
    static FloorMesh floor;  // large: keep it off the stack
    fillFloorMesh(floor);
    struct Cell {
        int32_t triangles = 0;
        float area = 0.0f;
        std::vector<uint32_t> corners;  // per triangle, a bit per corner: 1 (x, z), 2 (x+1, z), 4
                                        // (x, z+1), 8 (x+1, z+1)
        std::vector<float> colours;     // r, g, b of each vertex as drawn
        float nearLight = 0.0f, farLight = 0.0f;
    };
    constexpr int32_t side = floorSquaresPerSide;
    constexpr int32_t half = side / 2;
    std::vector<Cell> cells(side * side);
    for (int32_t t = 0; t < floorIndexCount / 3; ++t) {
        const float* v[3];
        for (int32_t k = 0; k < 3; ++k)
            v[k] = &floor.vertices[floor.indices[3 * t + k] * floorFloatsPerVertex];
        const float cx = (v[0][0] + v[1][0] + v[2][0]) / 3.0f,
                    cz = (v[0][2] + v[1][2] + v[2][2]) / 3.0f;
        const int32_t x = static_cast<int32_t>(std::floor(cx)),
                      z = static_cast<int32_t>(std::floor(cz));
        ASSERT_TRUE(x >= -half && x < half && z >= -half && z < half)
            << "triangle " << t << " off the floor";
        Cell& cell = cells[(z + half) * side + (x + half)];
        // y of (b - a) x (c - a), twice the area: positive when counter-clockwise seen from +y.
        const float crossY =
            (v[1][2] - v[0][2]) * (v[2][0] - v[0][0]) - (v[1][0] - v[0][0]) * (v[2][2] - v[0][2]);
        ASSERT_GT(crossY, 0.0f) << "triangle " << t << " faces down";
        cell.triangles += 1;
        cell.area += crossY / 2.0f;
        cell.corners.push_back(0);
        for (int32_t k = 0; k < 3; ++k) {
            ASSERT_EQ(v[k][1], 0.0f) << "triangle " << t;
            const float dx = v[k][0] - static_cast<float>(x), dz = v[k][2] - static_cast<float>(z);
            ASSERT_TRUE((dx == 0.0f || dx == 1.0f) && (dz == 0.0f || dz == 1.0f))
                << "triangle " << t << " has a vertex off its square's corners";
            cell.corners.back() |= 1u << (static_cast<int32_t>(dx) + 2 * static_cast<int32_t>(dz));
            cell.colours.insert(cell.colours.end(), v[k] + 3, v[k] + 6);
            (dz == 0.0f ? cell.nearLight : cell.farLight) += v[k][3] + v[k][4] + v[k][5];
        }
    }
    for (int32_t z = -half; z < half; ++z) {
        for (int32_t x = -half; x < half; ++x) {
            const Cell& cell = cells[(z + half) * side + (x + half)];
            SCOPED_TRACE("square at x " + std::to_string(x) + ", z " + std::to_string(z));
            ASSERT_EQ(cell.triangles, 2);
            EXPECT_EQ(cell.area, 1.0f);
            // Two halves that meet on a diagonal fill the square without overlap.
            const uint32_t shared = cell.corners[0] & cell.corners[1];
            EXPECT_TRUE(shared == (1u | 8u) || shared == (2u | 4u)) << "shared corners " << shared;
            ASSERT_FALSE(cell.colours.empty());
            const bool blue = (x + z) % 2 == 0;
            const float red = cell.colours[0], bluePart = cell.colours[2];
            EXPECT_EQ(blue, bluePart > red) << "red " << red << ", blue " << bluePart;
            EXPECT_GT(cell.farLight, cell.nearLight);
            // Squares of one colour are alike: the same shading as the square two to the left.
            if (x >= -half + 2) {
                EXPECT_EQ(cell.colours, cells[(z + half) * side + (x + half - 2)].colours);
            }
        }
    }
}

// Where the eye goes as a viewer sees it: always 4 above the floor and 10 from the vertical
// through its centre, starting in front of the floor on +z, turning steadily towards +x at one
// turn about every 15.7 seconds, with the floor's centre straight ahead and the up side up.
TEST(OrbitCamera, CirclesTheFloorsCentreSteadilyLookingAtIt) {
    Camera camera;
    const auto eyeAt = [&](float t) {
        updateCamera(camera, t);
        return camera.eye;
    };
    const Vec3 start = eyeAt(0.0f);
    EXPECT_FLOAT_EQ(start.x, 0.0f);
    EXPECT_FLOAT_EQ(start.z, 10.0f);
    EXPECT_GT(eyeAt(1.0f).x, 0.0f);  // turning towards +x

    const auto angleOf = [](Vec3 eye) { return std::atan2(eye.x, eye.z); };
    for (float t : {0.0f, 1.0f, 7.85f, 20.0f, 60.0f}) {
        const Vec3 eye = eyeAt(t);
        SCOPED_TRACE("t " + std::to_string(t));
        EXPECT_EQ(eye.y, 4.0f);
        EXPECT_NEAR(std::hypot(eye.x, eye.z), 10.0f, 1e-4f);
        // The same angle turned in every half second.
        float step = angleOf(eyeAt(t + 0.5f)) - angleOf(eye);
        if (step < 0.0f) step += 2.0f * std::numbers::pi_v<float>;
        EXPECT_NEAR(step, 0.2f, 1e-4f);

        updateCamera(camera, t);
        // The centre lies straight ahead at the eye's distance, and up on the floor is up on
        // the screen.
        const float* m = camera.view.m;
        EXPECT_NEAR(m[12], 0.0f, 1e-4f);
        EXPECT_NEAR(m[13], 0.0f, 1e-4f);
        EXPECT_NEAR(m[14], -std::sqrt(116.0f), 1e-4f);
        EXPECT_GT(m[5], 0.0f);
    }
    const Vec3 turned = eyeAt(2.0f * std::numbers::pi_v<float> / 0.4f);  // one turn, 15.7 s
    EXPECT_NEAR(turned.x, start.x, 1e-4f);
    EXPECT_NEAR(turned.z, start.z, 1e-4f);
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
