// Kept apart: the hook is declared only in Xlib's internal header.
#include "support/request_stream.h"

#include <X11/Xlibint.h>

static RequestStream* watched = nullptr;

static void take_bytes(Display*, XExtCodes*, const char* data, long length) {
    if (!watched) return;
    watched->bytes += length;
    for (long i = 0; i < length; ++i) {
        watched->digest ^= static_cast<unsigned char>(data[i]);
        watched->digest *= 1099511628211ULL;
    }
}

void watch_requests(Display* dpy, RequestStream* stream) {
    watched = stream;
    XExtCodes* codes = XAddExtension(dpy);
    XESetBeforeFlush(dpy, codes->extension, take_bytes);
}
