// The claim follows the ICCCM's convention for manager selections: a real timestamp, taken from
// a property change on the owner's own window, the ownership checked once set, and a MANAGER
// message on the root window once it is held. Two copies that start within the same
// millisecond would both find the selection free and both set it (a set at the same time as
// the last one wins), so the test and the set are made under a server grab: the second copy's
// test waits until the first one's set is done. The grab lasts one round trip.
#include "app/single_instance.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace {

// The claim's connection, open for the process's life: the selection lasts as long as it does.
// Never read again; `used` keeps it, and so the connection stays reachable as it is meant to.
[[gnu::used]] Display* claimConnection = nullptr;

// A timestamp of the server's own clock, as a selection's owner must give.
Time serverTime(Display* display, Window window) {
    XSelectInput(display, window, PropertyChangeMask);
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

// Tells clients that watch for managers of the selection that it has one (ICCCM 2.8).
void announceOwner(Display* display, Window root, Atom selection, Window owner, Time time) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = root;
    event.xclient.message_type = XInternAtom(display, "MANAGER", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(time);
    event.xclient.data.l[1] = static_cast<long>(selection);
    event.xclient.data.l[2] = static_cast<long>(owner);
    XSendEvent(display, root, False, StructureNotifyMask, &event);
}

}  // namespace

bool claimDisplay() {
    // A connection of its own (claimConnection); its events are never read, and GLFW's
    // connection never sees the selection.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return true;
    const int screen = DefaultScreen(display);
    char name[32];
    std::snprintf(name, sizeof name, "_TARVOLIN_INTRO_S%d", screen);
    const Atom selection = XInternAtom(display, name, False);
    const Window root = RootWindow(display, screen);
    // Never mapped: it only holds the selection.
    const Window owner = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Time time = serverTime(display, owner);

    XGrabServer(display);
    const bool free = XGetSelectionOwner(display, selection) == None;
    if (free) XSetSelectionOwner(display, selection, owner, time);
    XUngrabServer(display);
    const bool owned = free && XGetSelectionOwner(display, selection) == owner;
    if (!owned) {
        XCloseDisplay(display);
        return false;
    }
    announceOwner(display, root, selection, owner, time);
    XFlush(display);
    claimConnection = display;
    return true;
}
