// The size the program draws at, the window it draws into, and the integer UI scale.
// Main thread only. Written at start-up, by the F11 toggle and when monitors change; read by
// everything that lays out pixels (text, overlays, projections).
#pragma once

#include <cstdint>

struct GLFWwindow;
struct GLFWmonitor;
struct GLFWvidmode;

constexpr int32_t windowedWidth = 640;
constexpr int32_t windowedHeight = 480;

struct DisplayState {
    int32_t width = windowedWidth;
    int32_t height = windowedHeight;
    int32_t uiScale = 1;         // 1 below a width of 800, else width / 800
    bool fullscreen = true;      // toggled by F11
    bool layoutChanged = false;  // set by updateViewport, cleared by the frame that applies it
    GLFWwindow* window = nullptr;
    // The monitor F11 goes fullscreen on and its mode, taken at start-up and kept while that
    // monitor stays connected; null once it is unplugged, until another is plugged in.
    GLFWmonitor* monitor = nullptr;
    const GLFWvidmode* videoMode = nullptr;
};

extern DisplayState displayState;

// Viewport to width x height, uiScale recomputed, layoutChanged set. Needs the GL context.
void updateViewport();

// The UI scale for a drawable width: only the width counts.
int32_t uiScaleForWidth(int32_t width);
