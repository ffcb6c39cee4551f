// What the drawing code knows of the screen it draws on: the size in pixels and the integer UI
// scale of the 2D overlays. Handed to every frame and every layout step, so nothing that draws
// reads the window or the display state.
#pragma once

#include <cstdint>

constexpr int32_t windowedWidth = 640;
constexpr int32_t windowedHeight = 480;

struct ScreenLayout {
    int32_t width = windowedWidth;
    int32_t height = windowedHeight;
    int32_t uiScale = 1;  // 1 below a width of 800, else width / 800
};

// The UI scale for a drawable width: only the width counts.
int32_t uiScaleForWidth(int32_t width);

// The layout of a width x height screen: the one way to make one.
ScreenLayout screenLayoutFor(int32_t width, int32_t height);
