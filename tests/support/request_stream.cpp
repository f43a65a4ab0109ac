// Kept apart: the hook is declared only in Xlib's internal header.
#include "support/request_stream.h"

#include <X11/Xlibint.h>
#include <X11/Xproto.h>

namespace {

RequestStream* watched = nullptr;

// Requests whose second byte means nothing: Xlib leaves there whatever its
// buffer held before, which says nothing of the request.
bool data_byte_unused(unsigned char opcode) {
    switch (opcode) {
    case X_ChangeWindowAttributes:
    case X_GetInputFocus:
    case X_ChangeGC:
    case X_CopyArea:
    case X_PolySegment:
    case X_FillPoly:
    case X_PolyFillRectangle:
    case X_PolyFillArc:
        return true;
    default:
        return false;
    }
}

// Where the stream stands: the bytes of the request under way, counted
// from its first.
struct Position {
    long offset = 0;   // within the current request
    long length = 0;   // of the current request, once known
    unsigned char header[8] = {};
} at;

void take(unsigned char byte) {
    if (at.offset < 8) at.header[at.offset] = byte;
    if (at.offset == 1 && data_byte_unused(at.header[0])) byte = 0;
    if (at.offset == 3) {
        at.length = 4L * (at.header[2] | (at.header[3] << 8));
        if (at.length == 0) at.length = -1;  // a big request: its length follows
    }
    if (at.offset == 7 && at.length == -1)
        at.length = 4L * (at.header[4] | (at.header[5] << 8) | (at.header[6] << 16) | (long(at.header[7]) << 24));
    watched->digest ^= byte;
    watched->digest *= 1099511628211ULL;
    if (++at.offset == at.length) at = Position{};
}

void take_bytes(Display*, XExtCodes*, const char* data, long length) {
    if (!watched) return;
    watched->bytes += length;
    for (long i = 0; i < length; ++i) take(static_cast<unsigned char>(data[i]));
}

}  // namespace

void watch_requests(Display* dpy, RequestStream* stream) {
    watched = stream;
    at = Position{};
    XExtCodes* codes = XAddExtension(dpy);
    XESetBeforeFlush(dpy, codes->extension, take_bytes);
}
