#include "app/compositing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/x_requests.h"

namespace {

xcb_extension_t compositeExtension = {"Composite", 0};
constexpr uint8_t compositeQueryVersion = 0;
constexpr uint8_t compositeNameWindowPixmap = 6;

struct NameWindowPixmapRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint32_t window;
    uint32_t pixmap;
};

xcb_window_t rootOf(xcb_connection_t* connection, int screen) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : XCB_NONE;
}

// A property's value: at most 64 KiB, as bytes.
std::string property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384),
        nullptr);
    std::string value;
    if (reply) {
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<size_t>(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    return value;
}

bool selectionOwned(xcb_connection_t* connection, int screen) {
    char name[32];
    std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", screen);
    const xcb_atom_t selection = internAtom(connection, name);
    if (selection == XCB_NONE) return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}

// The window manager's name (_NET_WM_NAME of its _NET_SUPPORTING_WM_CHECK window).
std::string windowManagerName(xcb_connection_t* connection, xcb_window_t root) {
    const std::string check =
        property(connection, root, internAtom(connection, "_NET_SUPPORTING_WM_CHECK"));
    if (check.size() < 4) return {};
    xcb_window_t window;
    std::memcpy(&window, check.data(), 4);
    return property(connection, window, internAtom(connection, "_NET_WM_NAME"));
}

}  // namespace

Desktop findDesktop(xcb_connection_t* connection, int screen, bool xwayland) {
    Desktop desktop;
    const xcb_query_extension_reply_t* composite =
        xcb_get_extension_data(connection, &compositeExtension);
    if (composite && composite->present) {
        // The server answers Composite's requests only after the client has said its version.
        QueryVersionRequest query = {0, 0, 3, 0, 4};
        const unsigned sequence = sendExtensionRequest(
            connection, &compositeExtension, compositeQueryVersion, &query, sizeof query, false);
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_wait_for_reply(connection, sequence, &error));
        desktop.composite = error == nullptr;
        std::free(error);
    }
    if (xwayland) desktop.allowCommits = internAtom(connection, "_XWAYLAND_ALLOW_COMMITS");
    if (!selectionOwned(connection, screen)) return desktop;
    const xcb_window_t root = rootOf(connection, screen);
    if (!xwayland) {
        desktop.compositor = Compositor::onTheXServer;
        return desktop;
    }
    // Xwayland's ticks are in step with the output of KWin and of the wlroots compositors (sway,
    // cage): measured, 96 to 99 % of their output changes within a tenth of a period of a tick.
    // Nested in Xvfb, both servers keep Present's software clock (Xwayland without glamor), a
    // tick every 16 666 us of CLOCK_MONOTONIC; on a GPU Xwayland ticks at the frame callbacks.
    // KWin composites what was committed by its next refresh and shows it at the one after: a
    // picture swapped after the refresh it was sampled at is seen two refreshes later. The
    // wlroots compositors show it a refresh later still (sway and cage alike, both measured on
    // their output). They composite as soon as the output signals a refresh (sway-output(5):
    // max_render_time is off by default), the moment of the tick: a picture swapped right at
    // the tick was composited at once whenever the compositor woke late, a refresh early (4 of
    // 10 runs each missed the targets), and never when sampled half a refresh later (0 of 10).
    // Weston's and mutter's output is not in step with the ticks.
    const std::string name = windowManagerName(connection, root);
    if (name == "KWin") {
        desktop.compositor = Compositor::xwaylandInStep;
        desktop.refreshesAfterTick = 2;
    } else if (name == "wlroots wm") {
        desktop.compositor = Compositor::xwaylandInStep;
        desktop.refreshesAfterTick = 3;
        desktop.composesAtRefresh = true;
    } else {
        desktop.compositor = Compositor::xwaylandOutOfPhase;
    }
    return desktop;
}

uint32_t topLevelFrame(xcb_connection_t* connection, uint32_t window) {
    for (;;) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (!tree) return XCB_NONE;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_NONE) return window;
        window = parent;
    }
}

bool windowRedirected(xcb_connection_t* connection, const Desktop& desktop, uint32_t frame) {
    if (!desktop.composite || frame == XCB_NONE) return false;
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    NameWindowPixmapRequest name = {0, 0, 3, frame, pixmap};
    const unsigned sequence = sendExtensionRequest(
        connection, &compositeExtension, compositeNameWindowPixmap, &name, sizeof name, true);
    xcb_generic_error_t* error = xcb_request_check(connection, {sequence});
    const bool redirected = error == nullptr;
    std::free(error);
    if (redirected) xcb_free_pixmap(connection, pixmap);
    return redirected;
}

bool commitsHeld(xcb_connection_t* connection, const Desktop& desktop, uint32_t frame) {
    if (desktop.allowCommits == XCB_NONE || frame == XCB_NONE) return false;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, frame, desktop.allowCommits, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    bool held = false;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4) {
        uint32_t allowed = 1;
        std::memcpy(&allowed, xcb_get_property_value(reply), 4);
        held = allowed == 0;
    }
    std::free(reply);
    return held;
}

void releaseCommits(xcb_connection_t* connection, const Desktop& desktop, uint32_t frame) {
    if (desktop.allowCommits == XCB_NONE || frame == XCB_NONE) return;
    const uint32_t allowed = 1;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, frame, desktop.allowCommits,
                        XCB_ATOM_CARDINAL, 32, 1, &allowed);
    xcb_flush(connection);
}

void chooseTiming(PresentationState& state, const Desktop& desktop, bool redirected,
                  bool measured) {
    ScreenTiming timing = ScreenTiming::atSwap;
    int32_t refreshes = 1;
    bool composesAtRefresh = false;
    if (redirected && desktop.compositor != Compositor::none) {
        if (measured) {
            timing = ScreenTiming::measuredDelays;
        } else if (desktop.compositor == Compositor::xwaylandOutOfPhase) {
            timing = ScreenTiming::halfAfterSwap;
        } else {
            // A compositing manager of the X server repaints what was damaged at its next
            // refresh, which shows it.
            timing = ScreenTiming::afterTick;
            if (desktop.compositor == Compositor::xwaylandInStep) {
                refreshes = desktop.refreshesAfterTick;
                composesAtRefresh = desktop.composesAtRefresh;
            }
        }
    }
    state.composesAtRefresh = composesAtRefresh;
    if (timing == state.timing && refreshes == state.refreshesAfterTick) return;
    state.timing = timing;
    state.refreshesAfterTick = refreshes;
    // The pictures measured under the old timing say nothing of the new.
    state.latencies = {};
}
