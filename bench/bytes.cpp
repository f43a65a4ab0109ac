// Bytes that Xlib writes to the server. Every chunk it sends passes the
// connection's before-flush hooks first, so this counts the whole request
// stream exactly. Kept apart: the hook is declared only in Xlib's internal
// header.
#include <X11/Xlibint.h>

long bench_bytes_sent = 0;

static void count_bytes(Display*, XExtCodes*, const char*, long length) {
    bench_bytes_sent += length;
}

void count_bytes_sent(Display* dpy) {
    XExtCodes* codes = XAddExtension(dpy);
    XESetBeforeFlush(dpy, codes->extension, count_bytes);
}
