// Equal monitors' pictures handed to Present: where the monitors are all
// of one size and cover the window between them, the one picture is
// presented at each monitor's place, and no frame of the window's is
// gathered; elsewhere (gaps between them, or two sizes) the window's whole
// frame is presented, so that what no monitor covers shows the background.
// The pixmaps presented are seen from outside, by the sizes of those
// Present tells idle on the root.
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/observe.h"
#include "support/plan_pixmaps.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xpresent.h>

namespace {

using Size = std::pair<int, int>;

// The pixmaps presented on a window, told idle by Present to every client
// that asks: the size of each, taken while it still exists.
class PresentedSizes {
public:
    PresentedSizes(Display* dpy, Window window)
        : dpy_(dpy), opcode_(select_present_events(dpy, window, PresentIdleNotifyMask)) {}
    // Those seen so far, in order; a pixmap freed before it could be asked
    // about is passed over.
    const std::vector<Size>& seen() {
        XSync(dpy_, False);
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XEvent event;
        while (XCheckTypedEvent(dpy_, GenericEvent, &event)) {
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->extension != opcode_ || !XGetEventData(dpy_, cookie)) continue;
            if (cookie->evtype == PresentIdleNotify) note(static_cast<XPresentIdleNotifyEvent*>(cookie->data)->pixmap);
            XFreeEventData(dpy_, cookie);
        }
        XSync(dpy_, False);
        XSetErrorHandler(previous);
        return seen_;
    }

private:
    void note(Pixmap pixmap) {
        Window root;
        int x, y;
        unsigned width = 0, height = 0, border, depth;
        if (XGetGeometry(dpy_, pixmap, &root, &x, &y, &width, &height, &border, &depth))
            seen_.push_back({static_cast<int>(width), static_cast<int>(height)});
    }
    Display* dpy_;
    int opcode_ = -1;
    std::vector<Size> seen_;
};

}  // namespace

TEST(Pictures, EqualMonitorsCoveringTheScreenArePresentedEachAtItsPlace) {
    struct Case {
        const char* what;
        std::vector<std::string> monitors;  // xrandr's WxH/mmxH/mm+X+Y
        Size presented;
    };
    const Case cases[] = {
        {"two equal monitors side by side", {"1920/508x1080/286+0+0", "1920/508x1080/286+1920+0"}, {1920, 1080}},
        {"two equal monitors, a strip below them", {"1920/508x1000/265+0+0", "1920/508x1000/265+1920+0"},
         {3840, 1080}},
        {"two sizes", {"1280/339x1080/286+0+0", "2560/677x1080/286+1280+0"}, {3840, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XvfbServer server(3840, 1080, {"-noreset"});
        Display* dpy = server.connection();
        ASSERT_TRUE(set_monitors(server.name(), c.monitors));
        PresentedSizes presented(dpy, DefaultRootWindow(dpy));
        ProgramRun program(server.name(), {"-root"});
        // The frames of a run well under way, past whatever came before the
        // monitors were read.
        ASSERT_TRUE(wait_until([&] { return presented.seen().size() >= 40; }, 60));
        std::vector<Size> seen = presented.seen();
        std::set<Size> later(seen.begin() + 20, seen.end());
        EXPECT_EQ(later, std::set<Size>{c.presented}) << "presented: " << sizes_text({later.begin(), later.end()});
        program.signal(SIGINT);
        EXPECT_EQ(program.wait(10).status, 0);
    }
}
