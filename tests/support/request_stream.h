// The request stream of one connection, as Xlib writes it: every chunk passes
// the connection's before-flush hooks, so the chunks joined are every
// request, in order and with its values, and their digest is a fingerprint
// of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

struct RequestStream {
    std::vector<unsigned char> bytes;  // as sent, but for the bytes that mean nothing
};

// From now on, every byte sent on the connection goes into the record.
void watch_requests(_XDisplay* dpy, RequestStream* stream);

// FNV-1a, 64 bits, of the bytes.
std::uint64_t stream_digest(const std::vector<unsigned char>& bytes);

// One request of a stream: where it starts and how many bytes it has. The
// last one is shorter than its length field says when the stream ends in it.
struct RequestSpan {
    long offset = 0;
    long length = 0;
};
// The stream cut at the lengths the requests give, in 4-byte units in bytes
// 2-3, or with BIG-REQUESTS in the 32-bit word after them when those are 0.
std::vector<RequestSpan> split_requests(const std::vector<unsigned char>& bytes);

// "CopyArea (62)" for a core request, "extension 130, minor 4" for the
// others, from the request's first two bytes.
std::string request_name(const unsigned char* request, long length);
