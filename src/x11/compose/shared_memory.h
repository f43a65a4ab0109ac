// Memory the program and the server both see, so that a whole frame or
// cell passes between them without going through the socket. What this
// module answers for is that none of it outlives the program however the
// program ends: where the server has MIT-SHM 1.2 the memory is an
// anonymous file handed over by descriptor, which nothing system-wide
// names and no other process can attach; elsewhere a System V segment is
// marked for removal as soon as both sides have attached, with the ending
// signals held back until then.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <xcb/shm.h>

#include <cstddef>
#include <string>

#include "x11/windows/surface.h"

struct SharedImage {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    Pixmap pixmap = None;  // on the same segment, where the server has shared pixmaps
    bool by_descriptor = false;  // a mapped file, unmapped at the end; else a System V segment
    std::size_t bytes = 0;
};

// Why memory could not be shared, for the line that says so.
struct ShareFailure {
    std::string why;
    void note(const std::string& what) {
        if (why.empty()) why = what;
    }
};

// An image of the screen's format, w by h, in memory that both sides have
// attached; false, with the first reason noted, where it cannot be had.
bool make_shared(const Surface& sf, int w, int h, SharedImage& out, ShareFailure& failure);

// Where the server has shared pixmaps of the image format, the image's
// memory is also a pixmap; else its pixmap stays None. Never make one the
// window's background: a window that outlives the program (the root, a
// screensaver's window) would keep the pixmap, and its memory, as long as
// the server runs if the program were killed.
void make_shared_pixmap(const Surface& sf, SharedImage& s);

// Detached on both sides, and the image dropped.
void release_shared(Display* d, SharedImage& s);

// Rows [row_begin, row_end) of a drawable of the image's size read into
// the same rows of the image, whole rows so that it keeps its layout; the
// rest of it is left as it was.
void get_shared_rows(Display* d, Drawable from, SharedImage& s, int row_begin, int row_end);

// The same read sent without waiting for it: the X library's requests are
// flushed first, so that they keep their order, and the rows are in the
// image once wait_for_shared_rows has its reply.
xcb_shm_get_image_cookie_t send_get_shared_rows(Display* d, Drawable from, const SharedImage& s, int row_begin,
                                                int row_end);
void wait_for_shared_rows(Display* d, xcb_shm_get_image_cookie_t sent);
