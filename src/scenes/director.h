// The scene director's timeline: once per frame it takes the frame's clock and song position
// and turns order changes into a scene number, the opening (scene 0: a black screen whose clear
// colour jumps on the song's hits in the first order) or the main scene (scene 1). No GL: the show
// (scenes/show.h) draws what the director chose.
#pragma once

#include <cstdint>

#include "scenes/frame_inputs.h"

constexpr int32_t openingScene = 0;
constexpr int32_t mainScene = 1;

struct SceneDirector {
    // Clock values are kept in double precision: the program may run for weeks, and a float
    // has a step of 31 ms after three days. What a frame needs in single precision it forms
    // as a difference from one of these, in double, and converts only then.
    double timeNow = 0.0;              // clock of the current frame, seconds
    int32_t orderNow = 0;              // order index last sampled
    int32_t orderBefore = 0;           // order index sampled on the previous playing frame
    int32_t nextPictureRowNow = 0;     // the row heard while the next frame shows, last sampled
    int32_t nextPictureRowBefore = 0;  // and sampled on the previous playing frame
    int32_t scene = openingScene;
    int32_t sceneLastFrame = openingScene;  // scene at the end of the previous frame
    double mainSceneStart = 0.0;            // timeNow at the latest entry into scene 1
    bool overlayOn = false;  // the badge is drawn every frame; set on the first entry
};

// Clock and song position of the frame: the position moves only while the stream plays.
void advanceSongPosition(SceneDirector& director, const FrameInputs& inputs);

// Scene number from a change of the sampled order: to 0 the opening, to 1 the main scene.
void chooseScene(SceneDirector& director);

// The scene just chosen is the main scene, and the previous frame's was not.
bool isMainSceneEntry(const SceneDirector& director);

// Whether a frame with `inputs` would enter the main scene, as drawing it would decide; the
// director is not changed.
bool entersMainScene(SceneDirector director, const FrameInputs& inputs);

// A row of the first order on which the opening's clear colour changes (scenes/flash_rows.h).
bool isFlashRow(int32_t row);

// The opening sets a new clear colour on this frame: the row heard while the next frame shows
// (where the colour first shows) has just become a flash row.
bool isFlashStart(const SceneDirector& director);
