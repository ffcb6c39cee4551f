/*
 * Edge comparisons on half-open pixel boxes.
 */
#include "gfx/screen_layout.h"

bool boxesOverlap(const PixelBox& a, const PixelBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool boxOnScreen(const PixelBox& box, ScreenLayout screen) {
    // A right edge of 640 still fits a 640-wide screen, being exclusive.
    return box.left >= 0.0 && box.top >= 0.0 && box.right <= screen.width &&
           box.bottom <= screen.height;
}
