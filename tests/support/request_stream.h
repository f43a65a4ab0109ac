// The request stream of one connection, as Xlib writes it: every chunk passes
// the connection's before-flush hooks, so a running digest of them is a
// fingerprint of every request, its order and its values.
#pragma once

#include <cstdint>

struct _XDisplay;

struct RequestStream {
    long bytes = 0;
    std::uint64_t digest = 1469598103934665603ULL;  // FNV-1a, 64 bits
};

// From now on, every byte sent on the connection goes into the record.
void watch_requests(_XDisplay* dpy, RequestStream* stream);
