#include "scenes/warm_up.h"

#include <GLES3/gl3.h>

#include "scenes/background_band.h"
#include "scenes/show.h"

namespace {

// The viewport and scissor state an opening frame is drawn with.
struct TargetState {
    GLint viewport[4] = {};
    GLint scissorBox[4] = {};
    GLboolean scissorTest = GL_FALSE;
};

TargetState readTargetState() {
    TargetState state;
    glGetIntegerv(GL_VIEWPORT, state.viewport);
    glGetIntegerv(GL_SCISSOR_BOX, state.scissorBox);
    state.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    return state;
}

void restoreTargetState(const TargetState& state) {
    glViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
    glScissor(state.scissorBox[0], state.scissorBox[1], state.scissorBox[2], state.scissorBox[3]);
    if (state.scissorTest) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// The background in the whole window (the scissor band the scene uses with it, here everything)
// and the floor over it, seen from where the camera starts.
void warmUpBackgroundAndFloor(Show& show, ScreenLayout screen) {
    Camera camera = show.camera;
    updateCamera(camera, 0.0f);
    drawBackgroundAndFloor(show.background, show.floor, camera, 0.0f, wholeWindowBand(screen),
                           screen);
}

// The shown page at rest: a page that has not slid in yet lies right of the window, and the
// text draw leaves out a page it cannot see.
void warmUpTextPage(Show& show, ScreenLayout screen) {
    TextPager atRest = show.pages;
    atRest.slideOffset = 0.0f;
    drawTextPage(atRest, show.pageDrawing, show.textRenderer, screen);
}

// The first step of a rise (time = its start) never ends it.
void warmUpBadge(Show& show, ScreenLayout screen) {
    drawBadgeFrame(show.badge, show.badge.riseStart, screen, false);
}

}  // namespace

void drawWarmUpStep(Show& show, int32_t step, ScreenLayout screen) {
    const TargetState target = readTargetState();
    glViewport(0, 0, 1, 1);
    switch (step) {
        case 0:
            warmUpBackgroundAndFloor(show, screen);
            break;
        case 1:
            drawLogo(show.logo);
            break;
        case 2:
            warmUpTextPage(show, screen);
            break;
        case 3:
            warmUpBadge(show, screen);
            break;
        default:
            break;
    }
    restoreTargetState(target);
}
