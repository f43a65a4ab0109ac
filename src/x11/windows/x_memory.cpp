#include "x11/windows/x_memory.h"

#include <X11/Xlib-xcb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/memory.h"

// The handlers that were in place before, which the program's call for
// anything else: the X library and the toolkit call theirs with nothing of
// the program's, so they are kept at file scope.
namespace {
struct {
    XIOErrorHandler library_io = nullptr;
    XtErrorMsgHandler toolkit = nullptr;
} earlier;
}  // namespace

// Whether the server's end of the connection is still open: a connection
// that the program broke itself (for its memory) has the server still
// there, perhaps with the rest of a reply waiting; one the server left is
// at its end.
static bool server_still_there(Display* d) {
    char byte = 0;
    ssize_t peeked = recv(ConnectionNumber(d), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

// XCB ends a connection with a reason of its own when its memory runs out,
// but may write a plain connection error over it at once (libxcb 1.15
// does, for a reply it has no room for), leaving ENOMEM in errno. The X
// library ends a connection that XCB still holds open only for its own
// records (a queued event), with ENOMEM. errno alone may also be an ENOMEM
// answered long before (a failed mapping the program went on without), so
// a plain connection error counts only while the server is still there.
static bool out_of_memory(Display* d, int error_number) {
    xcb_connection_t* c = d ? XGetXCBConnection(d) : nullptr;
    int reason = c ? xcb_connection_has_error(c) : 0;
    if (reason == XCB_CONN_CLOSED_MEM_INSUFFICIENT) return true;
    if (error_number != ENOMEM) return false;
    return reason == 0 || (reason == XCB_CONN_ERROR && server_still_there(d));
}

static int on_broken_connection(Display* d) {
    int error_number = errno;
    if (out_of_memory(d, error_number)) end_out_of_memory();
    errno = error_number;
    if (earlier.library_io) return earlier.library_io(d);
    std::exit(1);
}

[[noreturn]] static void on_toolkit_error(String name, String type, String class_name, String default_text,
                                          String* params, Cardinal* params_number) {
    if (name && std::strcmp(name, "allocError") == 0) end_out_of_memory();
    if (earlier.toolkit) earlier.toolkit(name, type, class_name, default_text, params, params_number);
    // The toolkit's handler never returns; should another, the run ends
    // as the toolkit says an error handler must end it.
    std::exit(1);
}

void end_when_x_memory_runs_out() {
    XIOErrorHandler before = XSetIOErrorHandler(on_broken_connection);
    if (before != on_broken_connection) earlier.library_io = before;
}

void end_when_toolkit_memory_runs_out(XtAppContext app) {
    XtErrorMsgHandler before = XtAppSetErrorMsgHandler(app, on_toolkit_error);
    if (before != on_toolkit_error) earlier.toolkit = before;
}

void check_connection_memory(Display* d) {
    xcb_connection_t* c = XGetXCBConnection(d);
    if (c && xcb_connection_has_error(c) && out_of_memory(d, errno)) end_out_of_memory();
}
