/*
 * Hands a caller-built extension request to xcb without waiting for an answer, and looks up atoms
 * with a blocking round trip.
 */
#include "app/x_requests.h"

#include <sys/uio.h>

#include <cstdlib>
#include <cstring>

unsigned sendExtensionRequest(xcb_connection_t* connection, xcb_extension_t* extension,
                              uint8_t minor, void* request, size_t size, bool isVoid) {
    const xcb_protocol_request_t description = {1, extension, minor,
                                                static_cast<uint8_t>(isVoid ? 1 : 0)};
    iovec parts[3];  // xcb uses the two entries before the request's own
    parts[2].iov_base = request;
    parts[2].iov_len = size;
    // Checked: an error waits to be fetched by this sequence number instead of arriving among the
    // events.
    return xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &description);
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : XCB_NONE;
    // xcb allocates the reply with malloc; freeing null does nothing.
    std::free(reply);
    return found;
}
