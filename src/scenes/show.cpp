#include "scenes/show.h"

#include <GLES3/gl3.h>

#include "embedded_assets.h"
#include "gfx/text_renderer.h"
#include "scenes/background_band.h"
#include "scenes/warm_up.h"

namespace {

// The sequence the opening's colours come from (scenes/flash_colours.h).
constexpr uint32_t flashSeed = 1;

// A flash colour channel from one draw: 0..255 in steps of 1/255.
float flashChannel(int32_t draw) { return static_cast<float>(draw % 256) * (1.0f / 255.0f); }

void flashClearColour(FlashDraws& draws) {
    const float red = flashChannel(nextFlashDraw(draws));
    const float green = flashChannel(nextFlashDraw(draws));
    const float blue = flashChannel(nextFlashDraw(draws));
    glClearColor(red, green, blue, 1.0f);
}

void createMainScene(Show& show, ScreenLayout screen) {
    createBackground(show.background);
    createFloor(show.floor);
    createTextRenderer(show.textRenderer, fontImage, fontImageSize);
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

void drawOpening(const SceneDirector& director, FlashDraws& draws) {
    // The new colour shows from the next frame on: this frame is already cleared.
    if (isFlashStart(director)) flashClearColour(draws);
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
    drawTextPage(show.pages, show.pageDrawing, show.textRenderer, inputs.screen);
}

}  // namespace

void startShow(Show& show, ScreenLayout screen) {
    seedFlashDraws(show.flashDraws, flashSeed);
    createBadge(show.badge, screen);
    show.director.overlayOn = false;
    show.badge.rising = true;
    createMainScene(show, screen);
    resetMainScene(show, screen);
}

void drawShowFrame(Show& show, const FrameInputs& inputs) {
    SceneDirector& director = show.director;
    advanceSongPosition(director, inputs);
    chooseScene(director);
    if (isMainSceneEntry(director)) enterMainScene(show, inputs);
    director.sceneLastFrame = director.scene;

    // Before the clear, which removes what it drew.
    if (director.scene == openingScene && show.firstFrameDrawn &&
        show.warmUpStepsDone < warmUpSteps) {
        drawWarmUpStep(show, show.warmUpStepsDone, inputs.screen);
        ++show.warmUpStepsDone;
    }
    show.firstFrameDrawn = true;
    glClear(GL_COLOR_BUFFER_BIT);
    if (director.scene == openingScene) {
        drawOpening(director, show.flashDraws);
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
