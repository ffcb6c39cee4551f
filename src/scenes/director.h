// The scene director: once per frame it samples the song position, turns order changes into a
// scene number and draws the opening (scene 0: a black screen whose clear colour jumps on four
// rows of the first order) or the main scene (scene 1: background, floor, logo, text pages).
// From the first entry into the main scene on, the corner badge is drawn on top of every frame.
// Main thread, GL context current.
#pragma once

#include <cstdint>

struct SceneDirector {
    float timeNow = 0.0f;         // clock of the current frame, seconds
    int32_t orderNow = 0;         // order index last sampled
    int32_t orderBefore = 0;      // order index sampled on the previous playing frame
    int32_t rowNow = 0;           // row last sampled
    int32_t rowBefore = 0;        // row sampled on the previous playing frame
    int32_t scene = 0;            // 0 = opening, 1 = main scene
    int32_t sceneLastFrame = -1;  // scene at the end of the previous frame
    float mainSceneStart = 0.0f;  // timeNow at the latest entry into scene 1
    bool overlayOn = false;       // the badge is drawn every frame; set on the first entry
    bool resourcesBuilt = false;  // set once by the start-up call of startMainScene
    bool layoutPending = false;   // a size change seen in the opening, for the next main frame
};

extern SceneDirector sceneDirector;

// What one frame reads from the outside world, sampled at one place so that tests and the
// replay tool can hand the director a clock and a song position of their own.
struct FrameInputs {
    float time = 0.0f;          // seconds
    bool playing = false;       // the audio stream plays
    bool havePosition = false;  // a player is published; orderIndex and row are valid
    int32_t orderIndex = 0;
    int32_t row = 0;
};

// The clock (glfwGetTime), then the stream state, then the player's order index and row.
FrameInputs sampleFrameInputs();

// One frame of the show from the sampled inputs: drawFrameWith(sampleFrameInputs()).
void drawFrame();

// One frame of the show from the given inputs.
void drawFrameWith(const FrameInputs& inputs);

// Clock and song position of the frame: the position moves only while the stream plays.
void advanceSongPosition(SceneDirector& director, const FrameInputs& inputs);

// Scene number from a change of the sampled order: to 0 the opening, to 1 the main scene.
void chooseScene(SceneDirector& director);

// Rows of the first order on which the opening's clear colour changes.
bool isFlashRow(int32_t row);

// Builds every main-scene resource on the first call (start-up); on every call resets the
// scene clock, the text pages to page 0 and turns on back-face culling.
void startMainScene();

// Re-derives everything that depends on the window size: text scale and page origin, the
// background's "res", the floor projection, the logo's placement.
void updateLayout();
