// Test support: more of what the tests read from outside, beside xvfb.h's:
// the atoms of a window's property, the program's window inside a window
// manager's frame, and Present's completions on a window.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

// The names of the atoms in a window's property of type ATOM
// (_NET_WM_WINDOW_TYPE, _NET_WM_STATE), in their order.
std::vector<std::string> atoms_of(Display* dpy, Window w, const char* property);

// Under a window manager that puts each window in a frame of its own
// (weston's), the program's window is a child of a frame on the root.
Window find_framed_program_window(Display* dpy);
Window wait_for_framed_program_window(Display* dpy, double limit_seconds = 10);

// Present's events of the mask on the window, asked for by this client;
// the extension's opcode, or -1 (and a failure) where the server has none.
int select_present_events(Display* dpy, Window window, unsigned mask);

// Present's completions on a window, seen by another client: each is a frame
// the program presented and the server showed at a refresh (or skipped, a
// later one having come for the same refresh), with the refresh's count
// (msc) and the server's time of it (ust, microseconds). count() takes in
// what has come so far and leaves other events queued.
class PresentCompletions {
public:
    struct Completion {
        unsigned long long msc, ust;
        bool shown;
    };
    PresentCompletions(Display* dpy, Window window);
    long count();
    const std::vector<Completion>& seen() const { return seen_; }

private:
    Display* dpy_;
    int opcode_ = -1;
    std::vector<Completion> seen_;
};
// Waits until that many more frames have been completed; false when the
// limit passes first.
bool wait_for_completions(PresentCompletions& completions, long more, double limit_seconds = 20);
