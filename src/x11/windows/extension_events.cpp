#include "x11/windows/extension_events.h"

#include <X11/Intrinsic.h>

#include <iterator>

// The toolkit's dispatcher is called with the event alone, so what it hands
// the events to is kept at file scope: the handlers, and the dispatchers
// that were there before, by event type.
namespace {
struct Listed {
    int type = -1;
    ExtensionHandler handler = nullptr;
    void* data = nullptr;
};
Listed listed_handlers[8];
XtEventDispatchProc earlier_dispatchers[128] = {};
}  // namespace

static Boolean dispatch(XEvent* event) {
    for (const Listed& l : listed_handlers)
        if (l.handler && l.type == event->type && l.handler(event, l.data)) return True;
    XtEventDispatchProc earlier = earlier_dispatchers[event->type & 127];
    return earlier ? earlier(event) : False;
}

void handle_extension_events(Display* display, int type, ExtensionHandler handler, void* data) {
    if (type < 0 || type >= static_cast<int>(std::size(earlier_dispatchers))) return;
    for (Listed& l : listed_handlers) {
        if (l.handler) continue;
        l = {type, handler, data};
        XtEventDispatchProc earlier = XtSetEventDispatcher(display, type, dispatch);
        if (earlier != dispatch) earlier_dispatchers[type] = earlier;
        return;
    }
}

void stop_handling(ExtensionHandler handler) {
    for (Listed& l : listed_handlers)
        if (l.handler == handler) l = Listed{};
}
