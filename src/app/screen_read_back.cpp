#include "app/screen_read_back.h"

#include <time.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/monotonic_clock.h"

namespace {

// How often the pixel is read, and how long a picture is looked for before it is given up (the
// compositor showed a later picture first, or the window is covered there).
constexpr double readInterval = 0.0005;
constexpr double giveUpAfter = 0.1;

void sleepFor(double seconds) {
    timespec interval{0, static_cast<long>(seconds * 1e9)};
    nanosleep(&interval, nullptr);
}

// The root pixel at (x, y), 0xRRGGBB; false when it cannot be read.
bool readRootPixel(xcb_connection_t* connection, xcb_window_t root, int16_t x, int16_t y,
                   uint32_t& colour) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u),
        nullptr);
    // A 24-bit screen's pixel is 32 bits, blue in its lowest byte, in the client's byte order.
    const bool read = image && xcb_get_image_data_length(image) >= 4;
    if (read) {
        std::memcpy(&colour, xcb_get_image_data(image), 4);
        colour &= 0xffffff;
    }
    std::free(image);
    return read;
}

// Waits for the picture swapped at `swapped` to show `colour` at the window's point (x, y);
// returns the moment it was first seen on the screen, or a negative value when it was not within
// giveUpAfter.
double watchFor(ScreenReadBack& readBack, uint32_t colour, double swapped, int32_t x, int32_t y) {
    xcb_connection_t* connection = readBack.connection;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, readBack.window, root, static_cast<int16_t>(x),
                                  static_cast<int16_t>(y)),
        nullptr);
    if (!place) return -1.0;
    const int16_t rootX = place->dst_x;
    const int16_t rootY = place->dst_y;
    std::free(place);
    double lastRead = swapped;
    for (;;) {
        const double asked = monotonicSeconds();
        uint32_t shown = 0;
        if (!readRootPixel(connection, root, rootX, rootY, shown)) return -1.0;
        // The screen changed at some moment between the last read and this one.
        if (sameColour(shown, colour)) return (lastRead + asked) / 2;
        if (asked - swapped > giveUpAfter) return -1.0;
        lastRead = asked;
        sleepFor(readInterval);
    }
}

void readBackLoop(ScreenReadBack* readBack) {
    for (;;) {
        uint32_t colour = 0;
        double swapped = 0.0;
        int32_t width = 0;
        int32_t height = 0;
        {
            std::unique_lock<std::mutex> held(readBack->lock);
            readBack->handed.wait(held, [readBack] { return readBack->pending; });
            colour = readBack->colour;
            swapped = readBack->swapped;
            width = readBack->width;
            height = readBack->height;
        }
        const double seen = watchFor(*readBack, colour, swapped, width / 2, height / 2);
        std::lock_guard<std::mutex> held(readBack->lock);
        readBack->pending = false;
        if (seen >= swapped) {
            readBack->seen = true;
            readBack->delay = seen - swapped;
        }
    }
}

}  // namespace

ScreenReadBack* startScreenReadBack(uint32_t window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    auto* readBack = new ScreenReadBack;
    readBack->connection = connection;
    readBack->window = window;
    std::thread(readBackLoop, readBack).detach();
    return readBack;
}

void handOverPicture(ScreenReadBack& readBack, uint32_t colour, double swapped, int32_t width,
                     int32_t height) {
    {
        std::lock_guard<std::mutex> held(readBack.lock);
        if (readBack.pending) return;
        readBack.pending = true;
        readBack.colour = colour;
        readBack.swapped = swapped;
        readBack.width = width;
        readBack.height = height;
    }
    readBack.handed.notify_one();
}

bool sameColour(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference =
            static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (std::abs(difference) > colourTolerance) return false;
    }
    return true;
}

bool readBackIdle(ScreenReadBack& readBack) {
    std::lock_guard<std::mutex> held(readBack.lock);
    return !readBack.pending;
}

bool takeScreenDelay(ScreenReadBack& readBack, double& delay) {
    std::lock_guard<std::mutex> held(readBack.lock);
    if (!readBack.seen) return false;
    readBack.seen = false;
    delay = readBack.delay;
    return true;
}
