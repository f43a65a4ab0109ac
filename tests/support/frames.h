// Test support: the frames a window shows, counted from outside through the
// X Damage extension, and the wait for a number more of them.
#pragma once

#include <X11/Xlib.h>

#include <vector>

// Every frame ends by painting the window anew, and each painting is one
// report. count() takes in what has come so far; call it often in a long
// run, so that the reports do not pile up in the server.
class DamageCounter {
public:
    DamageCounter(Display* dpy, Drawable watched);
    ~DamageCounter();
    DamageCounter(const DamageCounter&) = delete;
    DamageCounter& operator=(const DamageCounter&) = delete;
    long count();
    // The server's time (ms) of each painting count() has taken in, in
    // order: a rate read from them is the server's, whenever the test got
    // to read the reports.
    const std::vector<unsigned long>& painted_at() const { return painted_at_; }

private:
    Display* dpy_;
    unsigned long damage_ = 0;
    int event_base_ = 0;
    long paintings_ = 0;
    std::vector<unsigned long> painted_at_;
};
// Waits until the window has shown that many more frames; false when the
// limit passes first.
bool wait_for_frames(DamageCounter& frames, long more, double limit_seconds = 20);
