#include "app/frame_pacer.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <GLES3/gl3.h>
#include <X11/Xlib-xcb.h>
#include <poll.h>
#include <xcb/present.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/compositing.h"
#include "base/monotonic_clock.h"

namespace {

// How long a refresh is waited for while Present answers: a few periods of the slowest display
// that matters. A window the server does not refresh (hidden, or a server that never answers)
// then gets the timer's pace instead, until Present answers again.
constexpr double tickWaitLimit = 0.1;

// How often the window's redirection is asked again: a window manager changes it when the
// window is mapped, enters or leaves fullscreen, or when its own rules say (picom unredirects
// once a fullscreen window covers the screen). And how soon after a change of fullscreen, for
// the window manager to have handled the change.
constexpr double redirectionCheckSeconds = 1.0;
constexpr double redirectionSettleSeconds = 0.1;

// How long the window manager may hold Xwayland from showing the window (compositing.h) before
// the window lets itself be shown: mutter waits a second at most for a client that is slow to
// answer a resize, so a hold as long as that is a repaint that is not coming.
constexpr double commitHoldLimitSeconds = 1.0;

double secondsNow() { return monotonicSeconds(); }

void sleepUntil(double time) {
    timespec until;
    until.tv_sec = static_cast<time_t>(time);
    until.tv_nsec = static_cast<long>((time - static_cast<double>(until.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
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

// Whether the X server is an Xwayland: its monitors are its outputs, named XWAYLAND<n>.
bool onXwayland() {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; ++i) {
        const char* name = glfwGetMonitorName(monitors[i]);
        if (name && std::strncmp(name, "XWAYLAND", 8) == 0) return true;
    }
    return false;
}

// Ends a hold on the window's pictures that has lasted commitHoldLimitSeconds, as two checks a
// second apart have seen it.
void releaseLongHeldCommits(FramePacer& pacer, uint32_t frame, double now) {
    if (!commitsHeld(pacer.connection, pacer.desktop, frame)) {
        pacer.commitsHeldSince.reset();
    } else if (!pacer.commitsHeldSince) {
        pacer.commitsHeldSince = now;
    } else if (now - *pacer.commitsHeldSince >= commitHoldLimitSeconds) {
        releaseCommits(pacer.connection, pacer.desktop, frame);
        pacer.commitsHeldSince.reset();
    }
}

// Asks again whether the window is redirected, when it is due or the window has just entered or
// left fullscreen (the window manager may then redirect it, or stop).
void checkRedirection(FramePacer& pacer, bool fullscreen, double now) {
    if (fullscreen != pacer.fullscreen) {
        pacer.fullscreen = fullscreen;
        pacer.nextCheck = std::min(pacer.nextCheck, now + redirectionSettleSeconds);
    }
    // Without a compositing manager (the desktop is asked once) nothing redirects the window.
    if (now < pacer.nextCheck || pacer.desktop.compositor == Compositor::none) return;
    pacer.nextCheck = now + redirectionCheckSeconds;
    const uint32_t frame = topLevelFrame(pacer.connection, pacer.window);
    releaseLongHeldCommits(pacer, frame, now);
    pacer.redirected = windowRedirected(pacer.connection, pacer.desktop, frame);
    chooseTiming(pacer.presentation, pacer.desktop, pacer.redirected, pacer.readBack != nullptr);
}

// Where the read-back stands now.
ReadBackStanding readBackStanding(const FramePacer& pacer) {
    ReadBackStanding standing;
    standing.delaysKnown = pacer.presentation.screenDelays.count >= latencyCount;
    standing.timesDamage = readBackTimesDamage(*pacer.readBack);
    standing.idle = readBackIdle(*pacer.readBack);
    return standing;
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
    pacer.desktop = findDesktop(pacer.connection, DefaultScreen(display), onXwayland());
    if (pacer.desktop.compositor == Compositor::onTheXServer) {
        pacer.readBack = startScreenReadBack(pacer.window);
    }
    pacer.nextCheck = pacer.lastTick.time;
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

PictureOutlook awaitRefresh(FramePacer& pacer, bool fullscreen) {
    pacer.lastTick = nextTick(pacer);
    if (pacer.connection) checkRedirection(pacer, fullscreen, pacer.lastTick.time);
    double delay = 0.0;
    if (pacer.readBack && takeScreenDelay(*pacer.readBack, delay)) {
        noteScreenDelay(pacer.presentation, delay);
    }
    const double sampling = samplingMoment(pacer.presentation, pacer.lastTick);
    if (sampling > secondsNow()) sleepUntil(sampling);
    return beginPicture(pacer.presentation, pacer.lastTick, secondsNow());
}

void notePictureDrawn(FramePacer& pacer, int32_t width, int32_t height) {
    pacer.handOver = false;
    // While the window is redirected on an X server that composites on itself.
    const bool reading = pacer.readBack && pacer.redirected && width > 0 && height > 0;
    if (!reading ||
        !readsPicture(pacer.readBackSchedule, readBackStanding(pacer), pacer.lastTick.time)) {
        notePictureUnread(pacer.readBackSchedule);
        return;
    }
    PointColours colours;
    for (int i = 0; i < watchedPointCount; ++i) {
        // Rows counted from the top, as the root's are.
        const WindowPoint point = watchedPoint(i, width, height);
        uint8_t rgba[4] = {};
        glReadPixels(point.x, height - 1 - point.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        colours[i] = uint32_t{rgba[0]} << 16 | uint32_t{rgba[1]} << 8 | rgba[2];
    }
    // Asked again: the read waited for the drawing, and the read-back may have seen its picture.
    const PictureVerdict verdict =
        notePicture(pacer.readBackSchedule, readBackStanding(pacer), colours, pacer.lastTick.time);
    if (verdict.stopDamage) {
        stopTimingDamage(*pacer.readBack);
        pacer.presentation.screenDelays = {};
    }
    pacer.handOver = verdict.handOver;
    pacer.handOverByColour = verdict.byColour;
    pacer.handedColour = colours[verdict.point];
    pacer.handedPoint = watchedPoint(verdict.point, width, height);
}

void notePictureSwapped(FramePacer& pacer) {
    const double swapped = secondsNow();
    endPicture(pacer.presentation, swapped);
    if (pacer.handOver) {
        handOverPicture(*pacer.readBack, pacer.handedColour, pacer.handOverByColour, swapped,
                        pacer.handedPoint);
    }
}

double untilNextSampling(const FramePacer& pacer) {
    const PresentationState& presentation = pacer.presentation;
    const RefreshTick next{pacer.lastTick.count + 1,
                           pacer.lastTick.time + refreshPeriod(presentation)};
    return std::max(0.0, samplingMoment(presentation, next) - secondsNow());
}
