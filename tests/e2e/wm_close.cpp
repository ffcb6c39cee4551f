// Asks the window manager to close a window the way a taskbar's or a title bar's close button
// does: EWMH's _NET_CLOSE_WINDOW request on the root window. The manager then sends the window
// WM_DELETE_WINDOW, as openbox does on Alt+F4, whatever has the keyboard focus.
//   wm_close WINDOW      (on the display in DISPLAY)
// Exit status: 0 the request was sent, 1 no display, 2 usage.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: wm_close WINDOW\n", stderr);
        return 2;
    }
    char* end = nullptr;
    const Window window = std::strtoul(argv[1], &end, 0);
    if (window == 0 || *end != '\0') {
        std::fprintf(stderr, "wm_close: '%s' is not a window id\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("wm_close: cannot open the display\n", stderr);
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // source indication: a pager or taskbar
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &event);
    XCloseDisplay(display);  // flushes the request
    return 0;
}
