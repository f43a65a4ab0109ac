// Present's completion events of the frames on one window, read on the
// benchmark's own connection: the program never knows it is watched.
#include <X11/Xlib.h>
#include <X11/extensions/Xpresent.h>

#include <cmath>

#include "bench.h"

int Completions::refreshes_a_frame(int max_fps) const {
    if (max_fps <= 0 || seconds <= 0 || refreshes == 0) return 1;
    double hz = double(refreshes) / seconds;
    int k = 1;
    while (hz / k > max_fps + 0.5) ++k;
    return k;
}

long Completions::missed(int max_fps) const {
    const unsigned long long k = static_cast<unsigned long long>(refreshes_a_frame(max_fps));
    long missed = 0;
    for (const auto& [step, times] : steps)
        if (step > k) missed += long(step - k) * times;
    return missed;
}

void Completions::add(const Completions& other) {
    shown += other.shown;
    skipped += other.skipped;
    for (const auto& [step, times] : other.steps) steps[step] += times;
    refreshes += other.refreshes;
    seconds += other.seconds;
    backwards = backwards || other.backwards;
}

PresentCounter::PresentCounter(Display* dpy, Window window) : dpy_(dpy), window_(window) {
    int event_base = 0, error_base = 0, major = 1, minor = 0;
    if (!XPresentQueryExtension(dpy_, &opcode_, &event_base, &error_base) ||
        !XPresentQueryVersion(dpy_, &major, &minor))
        return;
    context_ = XPresentSelectInput(dpy_, window_, PresentCompleteNotifyMask);
    XSync(dpy_, False);
}

PresentCounter::~PresentCounter() {
    if (!context_) return;
    XPresentFreeInput(dpy_, window_, context_);
    XSync(dpy_, False);
    // Completions that came after the count are let go.
    take(false);
}

void PresentCounter::take(bool sync) {
    if (sync) XSync(dpy_, False);
    XEvent event;
    while (XCheckTypedEvent(dpy_, GenericEvent, &event)) {
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.extension != opcode_ || !XGetEventData(dpy_, &cookie)) continue;
        const auto& e = *static_cast<XPresentCompleteNotifyEvent*>(cookie.data);
        if (cookie.evtype == PresentCompleteNotify && e.window == window_ && e.kind == PresentCompleteKindPixmap) {
            ++completions_;
            // A skipped frame was replaced by a later one before its
            // refresh: it never reached the screen.
            if (e.mode == PresentCompleteModeSkip) {
                ++counted_.skipped;
            } else if (seen_shown_ && e.msc == last_msc_) {
                // Another piece of the frame shown at that refresh: a picture
                // presented at each monitor's place.
            } else {
                if (from_set_) {
                    if (e.msc < last_msc_) counted_.backwards = true;
                    else ++counted_.steps[e.msc - last_msc_];
                    ++counted_.shown;
                    counted_.refreshes = e.msc - from_msc_;
                    counted_.seconds = double(e.ust - from_ust_) / 1e6;
                } else {
                    from_set_ = true;
                    from_msc_ = e.msc;
                    from_ust_ = e.ust;
                }
                seen_shown_ = true;
                last_msc_ = e.msc;
                last_ust_ = e.ust;
            }
        }
        XFreeEventData(dpy_, &cookie);
    }
}

// The span starts at the last frame shown, so that the first counted has
// its step too; before any, at the first one shown from now on.
void PresentCounter::restart() {
    counted_ = {};
    from_set_ = seen_shown_;
    from_msc_ = last_msc_;
    from_ust_ = last_ust_;
}
