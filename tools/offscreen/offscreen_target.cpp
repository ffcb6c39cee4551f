/*
 * Opens GLFW windows that carry an OpenGL ES 3.0 context, for drawing either to the window or to a
 * framebuffer object. Both routes create the window through createGlesWindow and make its context
 * current before any GL call. They differ in what a null window means: tryOpenOffscreenTarget
 * passes it on to its caller, while the other two functions end the process.
 */
#include "offscreen_target.h"

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* program, const char* what) {
    std::fprintf(stderr, "%s: %s\n", program, what);
    std::exit(1);
}

// glfwInit (or the process ends), then the window; null when the driver gives no OpenGL ES 3.0
// context (GLFW has printed why).
GLFWwindow* createGlesWindow(const char* program, int32_t width, int32_t height, WindowKind kind) {
    if (!glfwInit()) fail(program, "cannot initialise GLFW (is DISPLAY set?)");
    // Hints affect only windows created after them, so they all come before glfwCreateWindow.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, kind == WindowKind::hidden ? GLFW_FALSE : GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    // A null monitor asks GLFW for an ordinary window, so fullscreen without a monitor has to stop
    // here or it would quietly open windowed.
    GLFWmonitor* monitor = kind == WindowKind::fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    if (kind == WindowKind::fullscreen && monitor == nullptr) fail(program, "no monitor");
    return glfwCreateWindow(width, height, program, monitor, nullptr);
}

}  // namespace

GLFWwindow* openGlesWindow(const char* program, int32_t width, int32_t height, WindowKind kind) {
    GLFWwindow* window = createGlesWindow(program, width, height, kind);
    if (window == nullptr) fail(program, "cannot create an OpenGL ES 3.0 context");
    glfwMakeContextCurrent(window);
    return window;
}

GLFWwindow* tryOpenOffscreenTarget(const char* program, int32_t width, int32_t height) {
    // The frames go to a framebuffer object rather than the window, so their size is not
    // limited by the X screen and nothing is ever presented.
    GLFWwindow* window = createGlesWindow(program, 64, 64, WindowKind::hidden);
    // Only a missing context returns null; a GLFW that fails to initialise has already ended the
    // process.
    if (window == nullptr) return nullptr;
    glfwMakeContextCurrent(window);
    GLuint framebuffer = 0;
    GLuint colour = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // The context exists by now, so a size or format the driver refuses is a real failure and
    // exits instead of returning null.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "%s: cannot make a %d x %d framebuffer\n", program, width, height);
        std::exit(1);
    }
    // The framebuffer stays bound and its name is not handed out: callers draw into it as long as
    // they bind no other.
    return window;
}

GLFWwindow* openOffscreenTarget(const char* program, int32_t width, int32_t height) {
    GLFWwindow* window = tryOpenOffscreenTarget(program, width, height);
    if (window == nullptr) fail(program, "cannot create an OpenGL ES 3.0 context");
    return window;
}
