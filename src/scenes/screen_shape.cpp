#include "scenes/screen_shape.h"

#include "embedded_assets.h"
#include "scenes/overlays.h"
#include "scenes/text_pages.h"

namespace {

constexpr int32_t widthPerScaleStep = 800;

// Whether the overlays at this layout's scale lie on its screen without overlapping, for every
// page, each where the drawing puts it.
bool overlaysFit(ScreenLayout screen) {
    const PixelBox logo = logoBox(screen);
    const PixelBox badge = badgeBoxAtRest(screen);
    if (!boxOnScreen(logo, screen) || !boxOnScreen(badge, screen) || boxesOverlap(logo, badge))
        return false;
    for (const char* page : textPages) {
        const PixelBox text = pageBoxAtRest(page, screen);
        if (!boxOnScreen(text, screen) || boxesOverlap(text, logo) || boxesOverlap(text, badge))
            return false;
    }
    return true;
}

}  // namespace

int32_t overlayScaleFor(int32_t width, int32_t height) {
    int32_t scale = width < widthPerScaleStep ? 1 : width / widthPerScaleStep;
    while (scale > 1 && !overlaysFit({width, height, scale})) --scale;
    return scale;
}

ScreenLayout screenLayoutFor(int32_t width, int32_t height) {
    return {width, height, overlayScaleFor(width, height)};
}
