#include "scenes/show.h"

#include <GLES3/gl3.h>

#include <cstdlib>

#include "embedded_assets.h"
#include "gfx/text_renderer.h"
#include "scenes/background_band.h"
#include "scenes/warm_up.h"

namespace {

// A flash colour channel from one rand() value: 0..255 in steps of 1/255.
float flashChannel(int value) { return static_cast<float>(value % 256) * (1.0f / 255.0f); }

void flashClearColour() {
    const float red = flashChannel(std::rand());
    const float green = flashChannel(std::rand());
    const float blue = flashChannel(std::rand());
    glClearColor(red, green, blue, 1.0f);
}

void createMainScene(Show& show, ScreenLayout screen) {
    createBackground(show.background);
    createFloor(show.floor);
    createTextRenderer(show.text, fontImage, fontImageSize);
    createPageDrawing(show.pageDrawing);
    createLogo(show.logo);
    updateLayout(show, screen);
}

// The scene clock and the text pages start at the director's current time.
void resetMainScene(Show& show, ScreenLayout screen) {
    show.director.mainSceneStart = show.director.timeNow;
    resetTextPages(show.pages, show.director.timeNow, screen);
    glEnable(GL_CULL_FACE);
}

void enterMainScene(Show& show, const FrameInputs& inputs) {
    resetMainScene(show, inputs.screen);
    show.director.overlayOn = true;
    show.badge.riseStart = show.director.timeNow;
    // A size change made before the first entry never reached the badge: its rise must head
    // for the corner of the current size.
    if (show.layoutPending) placeBadgeAtRest(show.badge, inputs.screen);
}

void drawOpening(const SceneDirector& director) {
    // The new colour shows from the next frame on: this frame is already cleared.
    if (isFlashStart(director)) flashClearColour();
}

void drawMainScene(Show& show, const FrameInputs& inputs) {
    if (inputs.layoutChanged || show.layoutPending) {
        updateLayout(show, inputs.screen);
        show.layoutPending = false;
    }
    const double sceneSeconds = show.director.timeNow - show.director.mainSceneStart;
    updateCamera(show.camera, sceneSeconds);
    stepTextPages(show.pages, show.director.timeNow, inputs.screen);
    drawBackgroundAndFloor(show.background, show.floor, show.camera, sceneSeconds,
                           backgroundBand(show.camera, inputs.screen), inputs.screen);
    drawLogo(show.logo);
    drawTextPage(show.pages, show.pageDrawing, show.text, inputs.screen);
}

}  // namespace

void startShow(Show& show, ScreenLayout screen) {
    createBadge(show.badge, screen);
    show.director.overlayOn = false;
    show.badge.rising = true;
    createMainScene(show, screen);
    resetMainScene(show, screen);
}

void drawShowFrame(Show& show, const FrameInputs& inputs) {
    SceneDirector& director = show.director;
    const bool firstFrame = director.sceneLastFrame == -1;
    advanceSongPosition(director, inputs);
    chooseScene(director);
    if (director.scene != director.sceneLastFrame && director.scene == mainScene) {
        enterMainScene(show, inputs);
    }
    director.sceneLastFrame = director.scene;

    // Before the clear, which removes what it drew. The first frame draws none, so that
    // start-up presents it as soon as it can.
    if (director.scene == openingScene && !firstFrame && show.warmUpStepsDone < warmUpSteps) {
        drawWarmUpStep(show, show.warmUpStepsDone, inputs.screen);
        ++show.warmUpStepsDone;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    if (director.scene == openingScene) {
        drawOpening(director);
    } else {
        drawMainScene(show, inputs);
    }
    if (director.overlayOn) {
        drawBadgeFrame(show.badge, director.timeNow, inputs.screen, inputs.layoutChanged);
    }

    // An opening frame does not apply the main scene's layout; keep it for the next
    // main-scene frame.
    if (inputs.layoutChanged && director.scene == openingScene) show.layoutPending = true;
}

void updateLayout(Show& show, ScreenLayout screen) {
    updateTextPageLayout(show.pages, screen);
    updateFloorProjection(show.camera, show.floor, screen);
    layOutLogo(show.logo, screen);
}
