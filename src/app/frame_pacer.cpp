#include "app/frame_pacer.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xlib-xcb.h>
#include <poll.h>
#include <xcb/present.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// How long a refresh is waited for while Present answers: a few periods of the slowest display
// that matters. A window the server does not refresh (hidden, or a server that never answers)
// then gets the timer's pace instead, until Present answers again.
constexpr double tickWaitLimit = 0.1;

double secondsNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void sleepUntil(double time) {
    timespec until;
    until.tv_sec = static_cast<time_t>(time);
    until.tv_nsec = static_cast<long>((time - static_cast<double>(until.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// A compositing manager owns the selection _NET_WM_CM_S<screen> (compositing window managers on
// X, and the window manager a Wayland compositor runs for Xwayland).
bool screenIsComposited(xcb_connection_t* connection, int screen) {
    char name[32];
    std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
    if (!atom) return false;
    bool owned = false;
    if (atom->atom != XCB_NONE) {
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
    }
    std::free(atom);
    return owned;
}

// Asks Present to notify refresh `count` of the window, or its next one when `count` is 0. A
// refresh that has passed by the time the server reads the request is notified at once, so a
// loop that woke late, or drew for longer than a refresh, does not lose one more.
void askTick(FramePacer& pacer, int64_t count) {
    ++pacer.serialAsked;
    const uint32_t divisor = count > 0 ? 0 : 1;
    xcb_present_notify_msc(pacer.connection, pacer.window, pacer.serialAsked,
                           static_cast<uint64_t>(count), divisor, 0);
    xcb_flush(pacer.connection);
}

// Present's notification of the refresh asked for last, if it comes by `deadline`. Other
// notifications (asked for before one that did not come in time) are dropped.
bool receiveTick(FramePacer& pacer, double deadline, RefreshTick& tick) {
    for (;;) {
        while (xcb_generic_event_t* event =
                   xcb_poll_for_special_event(pacer.connection, pacer.ticks)) {
            const auto* complete = reinterpret_cast<xcb_present_complete_notify_event_t*>(event);
            const bool asked = complete->kind == XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC &&
                               complete->serial == pacer.serialAsked;
            if (asked) {
                tick.count = static_cast<int64_t>(complete->msc);
                tick.time = static_cast<double>(complete->ust) * 1e-6;
            }
            std::free(event);
            if (asked) return true;
        }
        const double left = deadline - secondsNow();
        if (left <= 0.0 || xcb_connection_has_error(pacer.connection)) return false;
        pollfd readable{xcb_get_file_descriptor(pacer.connection), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(std::ceil(left * 1000.0)));
    }
}

// The timer's next tick: a period after the last tick, or now when that has passed. Its count
// stays the last tick's, so that the timer never stands in for a measured period.
RefreshTick timerTick(const FramePacer& pacer) {
    const double due = pacer.lastTick.time + pacer.presentation.fallbackPeriod;
    const double now = secondsNow();
    if (due > now) sleepUntil(due);
    return {pacer.lastTick.count, std::max(due, now)};
}

// The refresh that follows the last sampling: Present's, waited for up to tickWaitLimit while it
// answers and only looked for while it is silent, else the timer's.
RefreshTick nextTick(FramePacer& pacer) {
    if (pacer.ticks) {
        const double wait = pacer.missedTicks > 0 ? 0.0 : tickWaitLimit;
        RefreshTick tick;
        if (receiveTick(pacer, secondsNow() + wait, tick)) {
            pacer.missedTicks = 0;
            askTick(pacer, tick.count + 1);
            return tick;
        }
        ++pacer.missedTicks;
    }
    return timerTick(pacer);
}

}  // namespace

void startFramePacer(FramePacer& pacer, GLFWwindow* window, int refreshRate) {
    if (refreshRate > 0) pacer.presentation.fallbackPeriod = 1.0 / refreshRate;
    pacer.lastTick.time = secondsNow();
    Display* display = glfwGetX11Display();
    if (!display) return;
    pacer.connection = XGetXCBConnection(display);
    pacer.window = static_cast<uint32_t>(glfwGetX11Window(window));
    pacer.presentation.composited = screenIsComposited(pacer.connection, DefaultScreen(display));
    const xcb_query_extension_reply_t* present =
        xcb_get_extension_data(pacer.connection, &xcb_present_id);
    if (!present || !present->present) return;
    // The notifications go to a queue of their own, which Xlib (and so GLFW) never reads.
    const uint32_t eventId = xcb_generate_id(pacer.connection);
    pacer.ticks = xcb_register_for_special_xge(pacer.connection, &xcb_present_id, eventId, nullptr);
    xcb_present_select_input(pacer.connection, eventId, pacer.window,
                             XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    askTick(pacer, 0);
}

PictureOutlook awaitRefresh(FramePacer& pacer) {
    pacer.lastTick = nextTick(pacer);
    return beginPicture(pacer.presentation, pacer.lastTick, secondsNow());
}

void notePictureSwapped(FramePacer& pacer) { endPicture(pacer.presentation, secondsNow()); }
