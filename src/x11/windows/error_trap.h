// A few requests made under a trap of their own, where the server's refusal
// is an answer the program acts on rather than the end of the run: a window
// id that names no window, a segment the server cannot attach, a first
// frame it will not present. The X library calls an error handler with the
// error alone, so what the trap notes is one record at file scope, and
// traps do not nest. An error about the window drawn in is still that
// window's going (window_watch), never a refusal.
#pragma once

#include <X11/Xlib.h>

#include <functional>

// Makes the requests with the connection's earlier ones answered first and
// theirs answered before it returns; true when the server refused none.
bool requests_taken(Display* display, const std::function<void()>& requests);
