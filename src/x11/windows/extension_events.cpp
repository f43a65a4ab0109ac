#include "x11/windows/extension_events.h"

#include <X11/Intrinsic.h>

#include <algorithm>
#include <iterator>
#include <vector>

// The toolkit's dispatcher is called with the event alone, so what it hands
// the events to is kept at file scope: the handlers, and the dispatchers
// that were there before, by event type. A handler stopped leaves its row
// empty for the next, so that a handler may stop itself while the rows are
// read; there are as many rows as handlers have ever been listed at once.
namespace {
struct Listed {
    int type = -1;
    ExtensionHandler handler = nullptr;
    void* data = nullptr;
};
struct {
    std::vector<Listed> listed;
    XtEventDispatchProc earlier[128] = {};
} dispatching;
}  // namespace

static Boolean dispatch(XEvent* event) {
    // By index: a handler may list another, which can grow the rows.
    for (std::size_t i = 0; i < dispatching.listed.size(); ++i) {
        Listed l = dispatching.listed[i];
        if (l.handler && l.type == event->type && l.handler(event, l.data)) return True;
    }
    XtEventDispatchProc earlier = dispatching.earlier[event->type & 127];
    return earlier ? earlier(event) : False;
}

void handle_extension_events(Display* display, int type, ExtensionHandler handler, void* data) {
    if (type < 0 || type >= static_cast<int>(std::size(dispatching.earlier))) return;
    auto empty = std::find_if(dispatching.listed.begin(), dispatching.listed.end(),
                              [](const Listed& l) { return !l.handler; });
    if (empty != dispatching.listed.end())
        *empty = {type, handler, data};
    else
        dispatching.listed.push_back({type, handler, data});
    XtEventDispatchProc earlier = XtSetEventDispatcher(display, type, dispatch);
    if (earlier != dispatch) dispatching.earlier[type] = earlier;
}

void stop_handling(ExtensionHandler handler) {
    for (Listed& l : dispatching.listed)
        if (l.handler == handler) l = Listed{};
}
