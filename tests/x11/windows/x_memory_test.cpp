// The X libraries' memory running out ends the run with the program's line,
// and only that: a connection the server ended is reported as the X library
// reports it, even with an ENOMEM left in errno from long before. Each case
// runs the front end's handlers in a child of its own on a private Xvfb.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <string>
#include <unistd.h>

#include "support/confine.h"
#include "support/xvfb.h"
#include "x11/windows/x_memory.h"

namespace {

// The sanitizer's shadow memory needs an address space without a limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool limits_allowed = false;
#else
constexpr bool limits_allowed = true;
#endif

// The child's connection ended by the server (another client's
// XKillClient, as a server shutting down ends it), while errno still holds
// an ENOMEM answered before (a mapping the program went on without); the
// end is then read, not written, so errno stays.
void server_leaves_after_an_old_enomem() {
    end_when_x_memory_runs_out();
    Display* ours = XOpenDisplay(nullptr);
    Display* other = XOpenDisplay(nullptr);
    if (!ours || !other) _exit(3);
    Window window = XCreateSimpleWindow(ours, DefaultRootWindow(ours), 0, 0, 10, 10, 0, 0, 0);
    XSync(ours, False);
    XKillClient(other, window);
    XSync(other, False);
    errno = ENOMEM;
    XEvent event;
    XNextEvent(ours, &event);
    _exit(3);
}

// The toolkit's own allocation refused: a block larger than the address
// space left.
void toolkit_allocation_refused() {
    XtToolkitInitialize();
    XtAppContext app = XtCreateApplicationContext();
    end_when_toolkit_memory_runs_out(app);
    limit_address_space(256u << 20);
    XtMalloc(512u << 20);
    _exit(3);
}

}  // namespace

TEST(XMemory, OnlyMemoryRunningOutEndsWithTheMemoryLine) {
    struct Case {
        const char* what;
        void (*run)();
        bool out_of_memory;
        bool limited;  // under a limit on the address space
    };
    const Case cases[] = {
        {"the server gone while an old ENOMEM is in errno", server_leaves_after_an_old_enomem, false, false},
        {"the toolkit's allocation refused", toolkit_allocation_refused, true, true},
    };
    const std::string memory_line = "xprismoire: out of memory: the program's memory limit or the system's was reached\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.limited && !limits_allowed) continue;
        XvfbServer server(320, 240);
        ProgramRun child(server.name(), {}, "", {}, XPRISMOIRE_BINARY, c.run);
        RunResult run = child.wait(20);
        EXPECT_EQ(run.status, 1) << run.err;
        if (c.out_of_memory)
            EXPECT_EQ(run.err, memory_line);
        else
            EXPECT_EQ(run.err.find("out of memory"), std::string::npos) << run.err;
    }
}
