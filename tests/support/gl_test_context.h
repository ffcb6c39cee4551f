// A real OpenGL ES 3.0 context for tests: a hidden GLFW window on the X server named by
// DISPLAY (Xvfb in the test run). Tests read pixels back from its default framebuffer.
#pragma once

#include <cstdint>
#include <vector>

struct GLFWwindow;

// Opens (once per process) a hidden width x height window with an ES 3.0 context and makes
// it current. Returns null when there is no display or no such context.
GLFWwindow* openGlTestContext(int width = 640, int height = 480);

// RGBA pixels of the default framebuffer's back buffer, rows top-down (window coordinates),
// so pixel (x, y) with y down is at index (y * width + x) * 4.
std::vector<uint8_t> readPixelsTopDown(int width, int height);
