// Test support: what a client holds in the server, read through the
// X-Resource extension (pixmaps by count, size and id; every kind by
// name), the client told by any window or id it owns.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// Pixmaps held by the client that owns the window.
int client_pixmap_count(Display* dpy, Window owned);
// The width and height of each pixmap that client holds (X-Resource 1.2),
// in no particular order; empty when no client owns the window.
std::vector<std::pair<int, int>> client_pixmap_sizes(Display* dpy, Window owned);
// The ids of the pixmaps that client holds, in no particular order: a
// client's ids are handed out in order, so they tell how many it has made.
std::vector<unsigned long> client_pixmap_ids(Display* dpy, Window owned);
// Every kind of resource the client that owns the window holds, by the
// server's name for it ("PIXMAP", "GC", "WINDOW", ...), with "total" for
// their sum; empty when no client owns the window.
std::map<std::string, long> client_resources(Display* dpy, Window owned);
// The resource base of each client the server has now (X-Resource): a
// client that owns no window is told by its base, which client_resources
// takes as well as any of its ids.
std::vector<XID> client_bases(Display* dpy);
