// The window the program draws into, the monitor F11 goes fullscreen on, and the size and UI
// scale the show is drawn at. Main thread only. Owned by the program's edge (main.cpp),
// written at start-up, by the F11 toggle, when monitors or their modes change and when the
// window's framebuffer changes size, and handed to each frame as a ScreenLayout and a
// layout-change flag: the drawing code never sees it.
#pragma once

#include <cstdint>

#include "gfx/screen_layout.h"

struct GLFWwindow;
struct GLFWmonitor;

struct DisplayState {
    // The size drawn at, always the window's framebuffer as the X server last reported it
    // (whatever a window manager or compositor made of a request), and its UI scale.
    ScreenLayout screen;
    bool fullscreen = true;      // whether the window is on the monitor; toggled by F11
    bool layoutChanged = false;  // set by a new drawing size, taken by the next frame's inputs
    GLFWwindow* window = nullptr;
    // The monitor F11 goes fullscreen on, at its current mode: taken at start-up and kept while
    // it stays connected; null once it is unplugged, until another is plugged in.
    GLFWmonitor* monitor = nullptr;
};

// Draws at width x height from the next frame on: viewport, layout, layoutChanged set. Needs the
// GL context.
void setDrawingSize(DisplayState& display, int32_t width, int32_t height);

// The framebuffer's size as GLFW reports it (from its callback, or asked): becomes the drawing
// size when it differs from it. An empty framebuffer (a minimised window) is no size to draw at.
void onFramebufferSize(DisplayState& display, int32_t width, int32_t height);

// Asks the window's framebuffer size now and follows it (onFramebufferSize): after a request
// whose answer may already be there.
void followFramebuffer(DisplayState& display);

// Whether the drawing size changed since the last call, which clears it, so that the next frame
// sees only a new change.
bool takeLayoutChange(DisplayState& display);
