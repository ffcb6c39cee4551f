// Who shows intro's window, asked of the X server: whether a compositor redirects it at all,
// and which desktop composites. The selection a compositing manager owns (_NET_WM_CM_S<n>)
// says only that one runs: GNOME on Xorg and picom unredirect a fullscreen window that asks to
// bypass the compositor (GLFW's fullscreen windows do), and the picture is then on the screen at
// its swap. Composite's NameWindowPixmap answers for the window's top-level frame: a Match error
// when it is not redirected. Main thread, on GLFW's X connection.
#pragma once

#include <cstdint>

#include "app/presentation.h"

struct xcb_connection_t;

// The desktop around the window, as far as its timing depends on it.
enum class Compositor {
    none,                // no compositing manager
    onTheXServer,        // a compositing window manager of this X server (xfwm4, picom, mutter)
    xwaylandInStep,      // a Wayland compositor whose output is in step with Xwayland's ticks
    xwaylandOutOfPhase,  // a Wayland compositor whose output is not (weston, mutter)
};

struct Desktop {
    Compositor compositor = Compositor::none;
    int32_t refreshesAfterTick = 1;  // xwaylandInStep: from the sampled refresh to the screen
    bool composesAtRefresh = false;  // xwaylandInStep: it composites right at each refresh
    bool composite = false;          // the server has the Composite extension
    uint32_t allowCommits = 0;       // Xwayland: the _XWAYLAND_ALLOW_COMMITS atom
};

// Asks the X server which desktop shows `screen`; `xwayland`: the server is an Xwayland (its
// RandR outputs are named XWAYLAND<n>: the XWAYLAND extension is younger than Debian 12's).
Desktop findDesktop(xcb_connection_t* connection, int screen, bool xwayland);

// The window's ancestor that is a child of the root: a reparenting window manager's frame, or
// the window itself; XCB_NONE when the window is gone. The frame the calls below are asked of.
uint32_t topLevelFrame(xcb_connection_t* connection, uint32_t window);

// Whether a compositor redirects the window of `frame` now: false where the server has no
// Composite extension or the window is gone.
bool windowRedirected(xcb_connection_t* connection, const Desktop& desktop, uint32_t frame);

// Whether the window manager holds Xwayland from showing the pictures of the window of `frame`:
// its _XWAYLAND_ALLOW_COMMITS is 0. mutter holds a window while it resizes it, until it has
// painted the window again; under mutter 43 a window mapped fullscreen can be left held for good,
// that paint never coming (seen under nested mutter: the window was never shown, and its song
// played behind the desktop).
bool commitsHeld(xcb_connection_t* connection, const Desktop& desktop, uint32_t frame);

// Lets Xwayland show the window's pictures again.
void releaseCommits(xcb_connection_t* connection, const Desktop& desktop, uint32_t frame);

// How pictures are timed on `desktop` while the window is `redirected` or not; `measured`: the
// frame loop has a source that tells when pictures reach the screen.
void chooseTiming(PresentationState& state, const Desktop& desktop, bool redirected, bool measured);
