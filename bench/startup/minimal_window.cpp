// The smallest program that does what intro's start-up must do before its first frame: a
// fullscreen OpenGL ES 3.0 window on the primary monitor, one cleared frame presented. The
// start-up benchmark compares intro against it.
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

#include <cstdlib>

int main() {
    if (!glfwInit()) return 1;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(mode->width, mode->height, "minimal", monitor, nullptr);
    if (!window) return 1;
    glfwMakeContextCurrent(window);
    glViewport(0, 0, mode->width, mode->height);
    // Keep presenting cleared frames like a frame loop would, until the window is closed.
    while (!glfwWindowShouldClose(window)) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glfwSwapBuffers(window);
        glfwPollEvents();
    }
    std::exit(0);
}
