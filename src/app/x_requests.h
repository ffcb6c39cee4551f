// Requests of X extensions the program asks only one or two things of (Composite, DAMAGE), sent
// through xcb by hand, so that the program needs no client library for each; and atoms.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstddef>
#include <cstdint>

// An extension's QueryVersion request: the client's version, the first request it must send.
struct QueryVersionRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint32_t majorVersion;
    uint32_t minorVersion;
};

// Sends `request` (`size` bytes, a multiple of 4, from its header on: xcb fills in the opcodes
// and length) as minor opcode `minor` of `extension`, checked; returns its sequence number.
unsigned sendExtensionRequest(xcb_connection_t* connection, xcb_extension_t* extension,
                              uint8_t minor, void* request, size_t size, bool isVoid);

// The atom named `name`, made if it is not there yet; XCB_NONE when the server does not answer.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);
