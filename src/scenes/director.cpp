/*
 * Turns sampled song positions into a scene choice and events by comparing each sample with the
 * one before. advanceSongPosition has to run first, because chooseScene and isFlashStart compare
 * the pairs it shifts; isMainSceneEntry then relies on the scene chosen.
 */
#include "scenes/director.h"

#include <algorithm>

#include "scenes/flash_rows.h"

bool isFlashRow(int32_t row) {
    return std::find(openingFlashRows.begin(), openingFlashRows.end(), row) !=
           openingFlashRows.end();
}

void advanceSongPosition(SceneDirector& director, const FrameInputs& inputs) {
    director.timeNow = inputs.time;
    if (!inputs.playing) return;
    // Shifted even without a new position, so both pairs become equal and an old change is not
    // seen twice.
    director.orderBefore = director.orderNow;
    director.nextPictureRowBefore = director.nextPictureRowNow;
    if (inputs.havePosition) {
        director.orderNow = inputs.orderIndex;
        director.nextPictureRowNow = inputs.nextPictureRow;
    }
}

void chooseScene(SceneDirector& director) {
    // Orders other than 0 and 1 keep the scene: a step from 1 to 2 stays in the main scene.
    if (director.orderNow == director.orderBefore) return;
    if (director.orderNow == 0) director.scene = openingScene;
    if (director.orderNow == 1) director.scene = mainScene;
}

bool isMainSceneEntry(const SceneDirector& director) {
    return director.scene == mainScene && director.sceneLastFrame != mainScene;
}

bool entersMainScene(SceneDirector director, const FrameInputs& inputs) {
    advanceSongPosition(director, inputs);
    chooseScene(director);
    return isMainSceneEntry(director);
}

bool isFlashStart(const SceneDirector& director) {
    return director.scene == openingScene &&
           director.nextPictureRowNow != director.nextPictureRowBefore &&
           isFlashRow(director.nextPictureRowNow);
}
