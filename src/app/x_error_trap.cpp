/*
 * Swaps Xlib's process-wide error handler for one that drops every error, and back.
 */
#include "app/x_error_trap.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace {

int ignoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XErrorTrap trapXErrors() {
    XErrorTrap trap;
    trap.display = glfwGetX11Display();
    if (trap.display) trap.previous = reinterpret_cast<void (*)()>(XSetErrorHandler(ignoreXError));
    return trap;
}

void releaseXErrors(const XErrorTrap& trap) {
    // Without a display no handler was replaced, so there is none to put back.
    if (!trap.display) return;
    XSync(trap.display, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(trap.previous));
}
