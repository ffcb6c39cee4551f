// X errors of requests the program makes itself, caught rather than fatal. Xlib's default
// handler prints an error and ends the process with status 1; GLFW 3.3 installs its own only
// around a few calls of its own and puts the default back afterwards (XSetErrorHandler(NULL)),
// so an error of a request GLFW makes for us, such as a RandR mode set for a video mode the
// screen no longer has, would end intro. Main thread only.
#pragma once

struct _XDisplay;

struct XErrorTrap {
    _XDisplay* display = nullptr;  // GLFW's connection; null where GLFW is not on X
    void (*previous)() = nullptr;  // the handler to put back, as Xlib's XErrorHandler
};

// From here on, X errors are ignored: the caller judges its requests by the state they leave.
XErrorTrap trapXErrors();

// Waits until the server has answered every request made so far (their errors come in while
// the trap holds), then puts the previous handler back.
void releaseXErrors(const XErrorTrap& trap);
