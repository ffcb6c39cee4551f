#include "app/screen_read_back.h"

#include <poll.h>
#include <time.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/x_requests.h"
#include "base/monotonic_clock.h"

namespace {

xcb_extension_t damageExtension = {"DAMAGE", 0};
constexpr uint8_t damageQueryVersion = 0;
constexpr uint8_t damageCreate = 1;
constexpr uint8_t damageDestroy = 2;
constexpr uint8_t damageReportRawRectangles = 0;

struct DamageCreateRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint32_t damage;
    uint32_t drawable;
    uint8_t level;
    uint8_t pad[3];
};

struct DamageDestroyRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint32_t damage;
};

// Where DamageNotify holds its damage object and the server's time of the damage.
constexpr size_t damageIdOffset = 8;
constexpr size_t damageTimestampOffset = 12;

// How long before its swap returns the server may have drawn a picture into the window (a swap
// can wait for the server); far less than a refresh, so never the picture before.
constexpr int32_t swapLeadMs = 2;

// How often the thread empties its queue of damage notifications while nothing is handed over.
constexpr auto drainInterval = std::chrono::milliseconds(250);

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

// The moment the X server stamped on the root's first damage after the picture swapped at
// `swapped` was drawn into the window, from the notifications queued and those that come within
// giveUpAfter; negative when none came. The server sends each client its events in the order it
// made them, so a repaint that began before the picture was drawn (the compositor's last one,
// stamped in the same millisecond as the swap) is never taken for its own. The server's stamps
// are CLOCK_MONOTONIC in milliseconds, cut to 32 bits.
double waitForDamage(ScreenReadBack& readBack, double swapped) {
    xcb_connection_t* connection = readBack.connection;
    const auto swappedMs = static_cast<int64_t>(std::floor(swapped * 1000.0));
    bool drawn = false;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            uint32_t damage = 0;
            int32_t after = 0;
            const bool notify = (event->response_type & 0x7f) == readBack.damageEvent;
            if (notify) {
                const auto* bytes = reinterpret_cast<const char*>(event);
                uint32_t stamp = 0;
                std::memcpy(&damage, bytes + damageIdOffset, sizeof damage);
                std::memcpy(&stamp, bytes + damageTimestampOffset, sizeof stamp);
                after = static_cast<int32_t>(stamp - static_cast<uint32_t>(swappedMs));
            }
            std::free(event);
            if (!notify) continue;
            if (damage == readBack.windowDamage && after >= -swapLeadMs) drawn = true;
            // The middle of the stamped millisecond, and never before the swap.
            if (drawn && damage == readBack.rootDamage) {
                return std::max(swapped, (static_cast<double>(swappedMs + after) + 0.5) / 1000.0);
            }
        }
        const double left = swapped + giveUpAfter - monotonicSeconds();
        if (left <= 0.0 || xcb_connection_has_error(connection)) return -1.0;
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(std::ceil(left * 1000.0)));
    }
}

// Damage notifications come with every repaint: those nobody waits for are dropped.
void dropQueuedEvents(xcb_connection_t* connection) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
}

// Ends the damage objects, so that the server stops sending a notification for every repaint.
void stopWatchingDamage(ScreenReadBack& readBack) {
    for (const uint32_t damage : {readBack.windowDamage, readBack.rootDamage}) {
        DamageDestroyRequest destroy = {0, 0, 2, damage};
        xcb_discard_reply(readBack.connection,
                          sendExtensionRequest(readBack.connection, &damageExtension, damageDestroy,
                                               &destroy, sizeof destroy, true));
    }
    xcb_flush(readBack.connection);
    dropQueuedEvents(readBack.connection);
}

void readBackLoop(ScreenReadBack* readBack) {
    bool watchingDamage = readBack->damageEvent != 0;
    for (;;) {
        bool handed = false;
        bool damageStopped = false;
        uint32_t colour = 0;
        bool byColour = false;
        double swapped = 0.0;
        WindowPoint point;
        {
            std::unique_lock<std::mutex> held(readBack->lock);
            handed = readBack->handed.wait_for(held, drainInterval,
                                               [readBack] { return readBack->pending; });
            damageStopped = watchingDamage && !readBack->damageWanted;
            colour = readBack->colour;
            byColour = readBack->byColour;
            swapped = readBack->swapped;
            point = {readBack->x, readBack->y};
        }
        if (damageStopped) {
            stopWatchingDamage(*readBack);
            watchingDamage = false;
        }
        if (!handed) {
            dropQueuedEvents(readBack->connection);
            continue;
        }
        const double seen = byColour ? watchFor(*readBack, colour, swapped, point.x, point.y)
                                     : waitForDamage(*readBack, swapped);
        std::lock_guard<std::mutex> held(readBack->lock);
        readBack->pending = false;
        // A picture timed by damage after damage was stopped says nothing of the pictures to come.
        if (seen >= swapped && (byColour || readBack->damageWanted)) {
            readBack->seen = true;
            readBack->delay = seen - swapped;
        }
    }
}

// DamageNotify's event code once DAMAGE has been told the client's version; 0 when the server
// has none.
uint8_t startDamage(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* damage =
        xcb_get_extension_data(connection, &damageExtension);
    if (!damage || !damage->present) return 0;
    QueryVersionRequest query = {0, 0, 3, 1, 1};
    const unsigned sequence = sendExtensionRequest(connection, &damageExtension, damageQueryVersion,
                                                   &query, sizeof query, false);
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_wait_for_reply(connection, sequence, &error));
    const bool answered = error == nullptr;
    std::free(error);
    return answered ? damage->first_event : 0;
}

// Asks for every rectangle of `drawable`'s damage: the damage object, or 0.
uint32_t watchDamage(xcb_connection_t* connection, uint32_t drawable) {
    DamageCreateRequest create = {
        0, 0, 4, xcb_generate_id(connection), drawable, damageReportRawRectangles, {}};
    const unsigned sequence = sendExtensionRequest(connection, &damageExtension, damageCreate,
                                                   &create, sizeof create, true);
    xcb_generic_error_t* error = xcb_request_check(connection, {sequence});
    const bool created = error == nullptr;
    std::free(error);
    return created ? create.damage : 0;
}

// The window's damage says when a picture was drawn into it, the root's when the screen changed.
void watchWindowAndScreen(ScreenReadBack& readBack) {
    xcb_connection_t* connection = readBack.connection;
    const uint8_t event = startDamage(connection);
    if (event == 0) return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    readBack.windowDamage = watchDamage(connection, readBack.window);
    readBack.rootDamage = watchDamage(connection, root);
    if (readBack.windowDamage != 0 && readBack.rootDamage != 0) readBack.damageEvent = event;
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
    watchWindowAndScreen(*readBack);
    std::thread(readBackLoop, readBack).detach();
    return readBack;
}

void handOverPicture(ScreenReadBack& readBack, uint32_t colour, bool byColour, double swapped,
                     WindowPoint point) {
    {
        std::lock_guard<std::mutex> held(readBack.lock);
        if (readBack.pending) return;
        readBack.pending = true;
        readBack.byColour = byColour;
        readBack.colour = colour;
        readBack.swapped = swapped;
        readBack.x = point.x;
        readBack.y = point.y;
    }
    readBack.handed.notify_one();
}

void stopTimingDamage(ScreenReadBack& readBack) {
    std::lock_guard<std::mutex> held(readBack.lock);
    readBack.damageWanted = false;
}

bool readBackTimesDamage(ScreenReadBack& readBack) {
    std::lock_guard<std::mutex> held(readBack.lock);
    return readBack.damageEvent != 0 && readBack.damageWanted;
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
