// A client message of 32-bit words, as a window manager or a client reads
// one: sent by the tests (a close request) and the benchmark (a window
// made fullscreen), then a round trip.
#pragma once

#include <X11/Xlib.h>

#include <initializer_list>

inline void send_client_message(Display* dpy, Window about, Window to, long mask, const char* type,
                                std::initializer_list<long> words) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = about;
    event.xclient.message_type = XInternAtom(dpy, type, False);
    event.xclient.format = 32;
    int k = 0;
    for (long word : words) event.xclient.data.l[k++] = word;
    XSendEvent(dpy, to, False, mask, &event);
    XSync(dpy, False);
}
