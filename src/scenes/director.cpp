#include "scenes/director.h"

#include <GLES3/gl3.h>

#include <cstdlib>

#include "gfx/display_state.h"
#include "gfx/text_renderer.h"
#include "scenes/background.h"
#include "scenes/floor.h"
#include "scenes/overlays.h"
#include "scenes/text_pages.h"

SceneDirector sceneDirector;

namespace {

constexpr int32_t openingScene = 0;
constexpr int32_t mainScene = 1;

// A flash colour channel from one rand() value: 0..255 in steps of 1/255.
float flashChannel(int value) { return static_cast<float>(value % 256) * (1.0f / 255.0f); }

void flashClearColour() {
    const float red = flashChannel(std::rand());
    const float green = flashChannel(std::rand());
    const float blue = flashChannel(std::rand());
    glClearColor(red, green, blue, 1.0f);
}

void enterMainScene(SceneDirector& director) {
    startMainScene();
    director.overlayOn = true;
    badge.riseStart = director.timeNow;
    // A size change made before the first entry never reached the badge: its rise must head
    // for the corner of the current size.
    if (director.layoutPending) placeBadgeAtRest();
}

void drawMainScene(SceneDirector& director) {
    if (displayState.layoutChanged || director.layoutPending) {
        updateLayout();
        director.layoutPending = false;
    }
    const float sceneSeconds = director.timeNow - director.mainSceneStart;
    updateCamera(sceneSeconds);
    stepTextPages(director.timeNow);
    drawBackground(sceneSeconds);
    drawFloor();
    drawLogo();
    drawTextPage();
}

}  // namespace

bool isFlashRow(int32_t row) { return row == 56 || row == 58 || row == 60 || row == 62; }

void advanceSongPosition(SceneDirector& director, const FrameInputs& inputs) {
    director.timeNow = inputs.time;
    if (!inputs.playing) return;
    director.orderBefore = director.orderNow;
    director.rowBefore = director.rowNow;
    if (inputs.havePosition) {
        director.orderNow = inputs.orderIndex;
        director.rowNow = inputs.row;
    }
}

void chooseScene(SceneDirector& director) {
    if (director.orderNow == director.orderBefore) return;
    if (director.orderNow == 0) director.scene = openingScene;
    if (director.orderNow == 1) director.scene = mainScene;
}

void drawFrameWith(const FrameInputs& inputs) {
    SceneDirector& director = sceneDirector;
    advanceSongPosition(director, inputs);
    chooseScene(director);
    if (director.scene != director.sceneLastFrame && director.scene == mainScene) {
        enterMainScene(director);
    }
    director.sceneLastFrame = director.scene;

    glClear(GL_COLOR_BUFFER_BIT);

    if (director.scene == openingScene) {
        // The new colour shows from the next frame on: this frame is already cleared.
        if (director.rowNow != director.rowBefore && isFlashRow(director.rowNow)) {
            flashClearColour();
        }
    } else {
        drawMainScene(director);
    }

    if (director.overlayOn) drawBadge();

    if (displayState.layoutChanged) {
        // An opening frame does not apply the main scene's layout; keep it for the next
        // main-scene frame so that the scene starts with the current size.
        if (director.scene == openingScene) director.layoutPending = true;
        displayState.layoutChanged = false;
    }
}

void startMainScene() {
    SceneDirector& director = sceneDirector;
    if (!director.resourcesBuilt) {
        buildBackground();
        buildFloor();
        createTextRenderer();
        buildLogo();
        updateLayout();
        director.resourcesBuilt = true;
    }
    director.mainSceneStart = director.timeNow;
    resetTextPages(director.timeNow);
    glEnable(GL_CULL_FACE);
}

void updateLayout() {
    updateTextPageLayout();
    sendBackgroundSize();
    updateFloorProjection();
    updateLogoLayout();
}
