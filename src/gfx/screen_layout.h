// What the drawing code knows of the screen it draws on: the size in pixels and the integer UI
// scale of the 2D overlays. Handed to every frame and every layout step, so nothing that draws
// reads the window or the display state. The scale follows the screen's shape: see
// scenes/screen_shape.h, which makes every layout.
#pragma once

#include <cstdint>

constexpr int32_t windowedWidth = 640;
constexpr int32_t windowedHeight = 480;

struct ScreenLayout {
    int32_t width = windowedWidth;
    int32_t height = windowedHeight;
    int32_t uiScale = 1;  // at least 1: width / 800, less on a screen too short for that
};

// A rectangle in screen pixels, y down: left and top inside, right and bottom just outside.
struct PixelBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// Whether two boxes share any pixel area (boxes that only touch do not).
bool boxesOverlap(const PixelBox& a, const PixelBox& b);

// Whether the box lies wholly on the screen.
bool boxOnScreen(const PixelBox& box, ScreenLayout screen);
