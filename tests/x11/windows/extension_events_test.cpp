// Extensions' events, which the toolkit would drop, through its dispatcher
// to the handlers listed for their type.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>

#include <vector>

#include "support/xvfb.h"
#include "x11/windows/extension_events.h"

namespace {

struct Seen {
    int calls = 0;
};

bool count_and_pass(XEvent*, void* data) {
    ++static_cast<Seen*>(data)->calls;
    return false;  // not taken: the next handler is offered it too
}

}  // namespace

// However many are listed at once, each is offered the event, and once
// stopped none is.
TEST(ExtensionEvents, EveryHandlerListedForTheTypeIsOfferedItsEvents) {
    XvfbServer server(64, 64);
    XtToolkitInitialize();
    XtAppContext app = XtCreateApplicationContext();
    int argc = 0;
    Display* display = XtOpenDisplay(app, server.name().c_str(), "extension-events", "ExtensionEvents", nullptr, 0,
                                     &argc, nullptr);
    ASSERT_NE(display, nullptr);
    std::vector<Seen> seen(12);
    for (Seen& s : seen) handle_extension_events(display, GenericEvent, count_and_pass, &s);
    XEvent event{};
    event.type = GenericEvent;
    event.xany.display = display;
    XtDispatchEvent(&event);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].calls, 1) << "handler " << i;
    stop_handling(count_and_pass);
    XtDispatchEvent(&event);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].calls, 1) << "handler " << i << " stopped";
    XtCloseDisplay(display);
    XtDestroyApplicationContext(app);
}
