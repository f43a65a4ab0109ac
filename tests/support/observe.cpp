// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "support/observe.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xpresent.h>

#include "support/xvfb.h"

// Reads at most 32 atoms: the length is given in four-byte units, and an atom is one of them. A
// property that is missing or not of type ATOM brings no items, so the list is empty.
std::vector<std::string> atoms_of(Display* dpy, Window w, const char* property) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    XGetWindowProperty(dpy, w, XInternAtom(dpy, property, False), 0, 32, False, XA_ATOM, &type, &format, &items, &after,
                       &data);
    for (unsigned long k = 0; data && k < items; ++k) {
        // Xlib hands back 32-bit items as an array of longs, the size of Atom, so indexing by Atom
        // is right on 64-bit machines too.
        char* name = XGetAtomName(dpy, reinterpret_cast<Atom*>(data)[k]);
        names.push_back(name);
        XFree(name);
    }
    if (data) XFree(data);
    return names;
}

Window find_framed_program_window(Display* dpy) {
    // A frame may go with its window between the list and the look inside
    // it; that is no error here.
    XSync(dpy, False);
    // The handler is one for the whole process and errors arrive late. The sync before it leaves
    // earlier requests' errors to the old handler; the one after the search brings in the search's
    // own errors while this one still swallows them.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window root_return, parent, *frames = nullptr, found = None;
    unsigned int n = 0;
    XQueryTree(dpy, DefaultRootWindow(dpy), &root_return, &parent, &frames, &n);
    for (unsigned int i = 0; i < n && found == None; ++i) found = find_program_window(dpy, frames[i]);
    if (frames) XFree(frames);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return found;
}

Window wait_for_framed_program_window(Display* dpy, double limit_seconds) {
    Window w = None;
    wait_until(
        [&] {
            // The last window found outlives the wait: when the limit passes, the caller may get
            // one that is not yet viewable, not None.
            w = find_framed_program_window(dpy);
            return w != None && attributes_of(dpy, w).map_state == IsViewable;
        },
        limit_seconds);
    return w;
}

int select_present_events(Display* dpy, Window window, unsigned mask) {
    int opcode = 0, event_base = 0, error_base = 0;
    if (!XPresentQueryExtension(dpy, &opcode, &event_base, &error_base)) {
        ADD_FAILURE() << "the server has no Present extension";
        return -1;
    }
    XPresentSelectInput(dpy, window, mask);
    // Once this returns the server has the selection, so whatever is presented afterwards is
    // reported.
    XSync(dpy, False);
    return opcode;
}

PresentCompletions::PresentCompletions(Display* dpy, Window window)
    : dpy_(dpy), opcode_(select_present_events(dpy, window, PresentCompleteNotifyMask)) {}

long PresentCompletions::count() {
    XSync(dpy_, False);
    // Present's events only, in the order they came; a generic event of
    // another extension is passed over and put back.
    std::vector<XEvent> others;
    // Events that are not ours are held aside until the loop ends; put back at once, they would be
    // found again by the next check, without end.
    XEvent event;
    while (XCheckTypedEvent(dpy_, GenericEvent, &event)) {
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->extension != opcode_ || !XGetEventData(dpy_, cookie)) {
            others.push_back(event);
            continue;
        }
        if (cookie->evtype == PresentCompleteNotify) {
            const auto* done = static_cast<XPresentCompleteNotifyEvent*>(cookie->data);
            // A skipped frame is recorded too and so counts, with shown false.
            seen_.push_back({done->msc, done->ust, done->mode != PresentCompleteModeSkip});
        }
        XFreeEventData(dpy_, cookie);
    }
    // XPutBackEvent puts an event at the head of the queue, so going backwards restores the order:
    // of A then B, B goes back first and A lands before it.
    for (auto it = others.rbegin(); it != others.rend(); ++it) XPutBackEvent(dpy_, &*it);
    return static_cast<long>(seen_.size());
}

bool wait_for_completions(PresentCompletions& completions, long more, double limit_seconds) {
    // The goal is fixed at the start: with 7 already seen and 3 more asked for, the wait ends at
    // 10.
    long until = completions.count() + more;
    return wait_until([&] { return completions.count() >= until; }, limit_seconds);
}
