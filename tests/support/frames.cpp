// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "support/frames.h"
#include "support/wait.h"

#include <X11/extensions/Xdamage.h>

DamageCounter::DamageCounter(Display* dpy, Drawable watched) : dpy_(dpy) {
    int error_base = 0;
    if (!XDamageQueryExtension(dpy_, &event_base_, &error_base)) {
        ADD_FAILURE() << "the server has no DAMAGE extension";
        return;
    }
    // Raw rectangles: a report for every painting, not only the first.
    damage_ = XDamageCreate(dpy_, watched, XDamageReportRawRectangles);
    XSync(dpy_, False);
}

DamageCounter::~DamageCounter() {
    if (damage_) {
        // The watched window may be gone with its client; that is no error here.
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XDamageDestroy(dpy_, damage_);
        XSync(dpy_, False);
        XSetErrorHandler(previous);
    }
}

long DamageCounter::count() {
    XSync(dpy_, False);
    // Only the reports; other events stay queued for whoever waits for them.
    XEvent event;
    while (XCheckTypedEvent(dpy_, event_base_ + XDamageNotify, &event)) {
        // One painting may come as several rectangles; the last has more unset.
        const auto& report = *reinterpret_cast<XDamageNotifyEvent*>(&event);
        if (report.more) continue;
        ++paintings_;
        painted_at_.push_back(report.timestamp);
    }
    return paintings_;
}

bool wait_for_frames(DamageCounter& frames, long more, double limit_seconds) {
    long until = frames.count() + more;
    return wait_until([&] { return frames.count() >= until; }, limit_seconds);
}
