/*
 * Keeps one hidden window for the whole process and reads its pixels back. The first successful
 * call makes the window and its context; later calls resize it and make the context current again.
 * Readback needs that context current, and turns over the rows, which OpenGL delivers bottom-up.
 */
#include "gl_test_context.h"

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

GLFWwindow* openGlTestContext(int width, int height) {
    static GLFWwindow* window = nullptr;
    if (window != nullptr) {
        glfwSetWindowSize(window, width, height);
        glfwMakeContextCurrent(window);
        return window;
    }
    if (!glfwInit()) return nullptr;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window = glfwCreateWindow(width, height, "gl test", nullptr, nullptr);
    // The static pointer stays null here, so the next call tries again from the start.
    if (window == nullptr) return nullptr;
    glfwMakeContextCurrent(window);
    return window;
}

std::vector<uint8_t> readPixelsTopDown(int width, int height) {
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // With height 480, output row 0 comes from row 479.
        const uint8_t* from = bottomUp.data() + static_cast<size_t>(height - 1 - y) * rowBytes;
        std::copy(from, from + rowBytes, topDown.data() + static_cast<size_t>(y) * rowBytes);
    }
    return topDown;
}
