// The window the program draws into, the monitor and mode F11 goes fullscreen with, and the size
// and UI scale the show is drawn at. Main thread only. Owned by the program's edge (main.cpp),
// written at start-up, by the F11 toggle and when monitors change, and handed to each frame as
// a ScreenLayout and a layout-change flag: the drawing code never sees it.
#pragma once

#include <cstdint>

#include "gfx/screen_layout.h"
#include "scenes/frame_inputs.h"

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

// Viewport to width x height, uiScale recomputed, layoutChanged set. Needs the GL context.
void updateViewport(DisplayState& display);

// The display's part of a frame's inputs at `time`: its size and UI scale, and its layout
// change, which this takes (clears), so that the next frame sees only a new one.
FrameInputs takeDisplayInputs(DisplayState& display, double time);
