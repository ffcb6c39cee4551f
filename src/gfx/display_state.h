// The size the program draws at, the window it draws into, and the integer UI scale.
// Main thread only. Written at start-up, by the F11 toggle and when monitors change; the frame
// loop hands its size and layout flag to each frame (the drawing code never reads it).
#pragma once

#include <cstdint>

#include "gfx/screen_layout.h"

struct GLFWwindow;
struct GLFWmonitor;
struct GLFWvidmode;

struct DisplayState {
    int32_t width = windowedWidth;
    int32_t height = windowedHeight;
    int32_t uiScale = 1;         // 1 below a width of 800, else width / 800
    bool fullscreen = true;      // toggled by F11
    bool layoutChanged = false;  // set by updateViewport, taken by the next frame's inputs
    GLFWwindow* window = nullptr;
    // The monitor F11 goes fullscreen on and its mode, taken at start-up and kept while that
    // monitor stays connected; null once it is unplugged, until another is plugged in.
    GLFWmonitor* monitor = nullptr;
    const GLFWvidmode* videoMode = nullptr;
};

extern DisplayState displayState;

// Viewport to width x height, uiScale recomputed, layoutChanged set. Needs the GL context.
void updateViewport();

// Size and UI scale as they stand.
ScreenLayout screenLayoutOf(const DisplayState& display);
