// When a picture reached the screen, seen on the screen itself, where the X server composites on
// itself (xfwm4, picom, GNOME on Xorg while it redirects the window): there the root window's
// pixels are the compositor's output. The frame loop hands over a picture whose pixel at the
// window's centre differs from the last one's, with the colour and the moment its swap
// returned; a thread of its own, on an X connection of its own, reads that one root pixel every
// half millisecond until it shows the colour, and tells how long after the swap that was. One
// picture at a time, and only while the frame loop asks (readBackWanted): a pixel read, not a
// frame. On Xwayland the root shows the client's own buffer, not the composed output: never
// used there.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

struct xcb_connection_t;

struct ScreenReadBack {
    std::mutex lock;
    std::condition_variable handed;  // a picture handed over, or the end
    // Guarded by lock:
    bool pending = false;  // a picture handed over and not yet seen or given up
    uint32_t colour = 0;   // its centre pixel, 0xRRGGBB
    double swapped = 0.0;  // when its swap returned
    bool seen = false;     // a delay is waiting to be taken
    double delay = 0.0;    // from the swap to the screen
    int32_t width = 0;     // the window's size when the picture was handed over
    int32_t height = 0;
    uint32_t window = 0;  // set before the thread starts
    xcb_connection_t* connection = nullptr;
};

// Starts the thread on its own connection to the display GLFW uses, reading the centre of
// `window`; null when it cannot connect: nothing is read back then. Like everything else the
// program holds, the thread and its state live until the process exits.
ScreenReadBack* startScreenReadBack(uint32_t window);

// Hands over a picture of `width` x `height` whose centre is `colour`, swapped at `swapped`;
// ignored while another is pending.
void handOverPicture(ScreenReadBack& readBack, uint32_t colour, double swapped, int32_t width,
                     int32_t height);

// A compositor may round a colour on its way to the screen: colours this close are one colour
// there, and a picture whose centre is this close to the last one's cannot be seen arriving.
constexpr int colourTolerance = 2;
bool sameColour(uint32_t a, uint32_t b);

// Whether no picture is pending, so that one may be handed over.
bool readBackIdle(ScreenReadBack& readBack);

// The delay of the last picture seen, once: true when there is one.
bool takeScreenDelay(ScreenReadBack& readBack, double& delay);
