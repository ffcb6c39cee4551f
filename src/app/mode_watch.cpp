/*
 * Listens for RandR events on a separate X connection and turns each burst of them into a single
 * true once it has gone quiet. startModeWatch must run first: until it stores a connection,
 * polling reports nothing. Each poll empties the event queue, then the timing is decided from
 * lastNotice alone.
 */
#include "app/mode_watch.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>

void startModeWatch(ModeWatch& watch) {
    Display* display = glfwGetX11Display();
    if (!display) return;
    xcb_connection_t* connection = xcb_connect(DisplayString(display), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    // The connection owns this reply, so it is not freed here, and it must not be read after a
    // disconnect.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present) {
        xcb_disconnect(connection);
        return;
    }
    // The version must be asked before the server sends this connection RandR 1.2's events.
    std::free(xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 2),
                                            nullptr));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_randr_select_input(connection, screen->root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    // xcb buffers requests; unflushed, the selection might not reach the server and no events
    // would come.
    xcb_flush(connection);
    watch.connection = connection;
    watch.notifyEvent = randr->first_event;
}

bool screenConfigurationSettled(ModeWatch& watch, double now) {
    if (!watch.connection) return false;
    bool noticed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(watch.connection)) {
        // The top bit marks events sent by another client; masking it leaves the code to compare.
        const int type = event->response_type & 0x7f;
        noticed = noticed || type == watch.notifyEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                  type == watch.notifyEvent + XCB_RANDR_NOTIFY;
        std::free(event);
    }
    return noticesSettled(watch, noticed, now);
}

bool noticesSettled(ModeWatch& watch, bool noticed, double now) {
    // Each notice restarts the wait: with notices at 10.0 and 10.1, the first call from 10.35 on
    // returns true, and the reset to -1 keeps later calls false.
    if (noticed) watch.lastNotice = now;
    if (watch.lastNotice < 0.0 || now - watch.lastNotice < modeSettleSeconds) return false;
    watch.lastNotice = -1.0;
    return true;
}
