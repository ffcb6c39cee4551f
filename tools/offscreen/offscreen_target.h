// The GL context of the tools and benches that draw the show outside the program. Every
// failure prints "<program>: <what>" to stderr and exits with status 1: these are command-line
// tools with nothing to fall back to.
#pragma once

#include <cstdint>

struct GLFWwindow;

// How the window is shown: hidden windows only carry the context; a fullscreen window covers the
// primary monitor, like the program's own.
enum class WindowKind { hidden, shown, fullscreen };

// glfwInit, then a window of width x height with an OpenGL ES 3.0 context, made current.
GLFWwindow* openGlesWindow(const char* program, int32_t width, int32_t height, WindowKind kind);

// A hidden window's context with a width x height framebuffer object bound in place of the
// window's own framebuffer.
GLFWwindow* openOffscreenTarget(const char* program, int32_t width, int32_t height);

// The same, but null where the driver gives no OpenGL ES 3.0 context (GLFW prints why): for a
// caller that can tell a missing driver from a failure.
GLFWwindow* tryOpenOffscreenTarget(const char* program, int32_t width, int32_t height);
