// When a picture reached the screen, seen on the screen itself, where the X server composites on
// itself (xfwm4, picom, GNOME on Xorg while it redirects the window): there the root window's
// pixels are the compositor's output. The frame loop hands over a picture with the moment its
// swap returned; a thread of its own, on an X connection of its own, tells how long after the
// swap the picture reached the screen. One picture at a time, and only while the frame loop
// asks: a pixel read, not a frame. On Xwayland the root shows the client's own buffer, not the
// composed output: never used there.
//
// A picture whose pixel at one of a few points differs from the last one's is watched for there
// (read_back_schedule.h): that root pixel is read every half millisecond until it shows the
// colour. Any other
// (the opening is black until its first hit) is timed by the X server's DAMAGE extension: the
// root's damage comes from what reaches the screen, since a redirected window draws into a
// pixmap of its own, and the root's first damage after the window's for the picture is the
// compositor's repaint that shows it, unless the compositor composed that repaint before the
// picture came (one that draws into a buffer of its own and puts it on the screen at the
// refresh): then damage tells a refresh short, and nothing an X client can see says so. So
// damage stands in only until the frame loop stops it, once the picture has changed; the
// colour is seen where the viewer sees it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "app/read_back_schedule.h"

struct xcb_connection_t;

struct ScreenReadBack {
    std::mutex lock;
    std::condition_variable handed;  // a picture handed over, or the end
    // Guarded by lock:
    bool pending = false;      // a picture handed over and not yet seen or given up
    bool byColour = false;     // watched for by its colour, else by the damage it makes
    bool damageWanted = true;  // pictures are still timed by their damage
    double swapped = 0.0;      // when its swap returned
    bool seen = false;         // a delay is waiting to be taken
    double delay = 0.0;        // from the swap to the screen
    int32_t x = 0;             // the window's point it is watched at,
    int32_t y = 0;
    uint32_t colour = 0;  // and its pixel there, 0xRRGGBB
    uint32_t window = 0;  // set before the thread starts
    xcb_connection_t* connection = nullptr;
    // Set before the thread starts: DamageNotify's event code (0: no DAMAGE) and the damage
    // objects of the window and the root.
    uint8_t damageEvent = 0;
    uint32_t windowDamage = 0;
    uint32_t rootDamage = 0;
};

// Starts the thread on its own connection to the display GLFW uses, reading the points of
// `window` it is handed; null when it cannot connect: nothing is read back then. Like everything
// else the program holds, the thread and its state live until the process exits.
ScreenReadBack* startScreenReadBack(uint32_t window);

// Hands over a picture swapped at `swapped`, to be watched for by its `colour` at the window's
// `point` (`byColour`, when it differs from the last picture's there) or by the damage it makes;
// ignored while another is pending.
void handOverPicture(ScreenReadBack& readBack, uint32_t colour, bool byColour, double swapped,
                     WindowPoint point);

// Whether a picture that does not change the colour can be timed: the X server has DAMAGE, and
// damage has not been stopped.
bool readBackTimesDamage(ScreenReadBack& readBack);

// Times no more pictures by their damage, and ends the damage objects.
void stopTimingDamage(ScreenReadBack& readBack);

// Whether no picture is pending, so that one may be handed over.
bool readBackIdle(ScreenReadBack& readBack);

// The delay of the last picture seen, once: true when there is one.
bool takeScreenDelay(ScreenReadBack& readBack, double& delay);
