// The X libraries' memory running out ends the run as the program's own
// does (base/memory): one line, status 1, never a null record used later.
// Three ways lead there. A call whose failure can only mean its memory was
// not there (XCreateGC, XStringListToTextProperty, a property's value, the
// icon's XpmNoMemory) is checked where it is made, with must() or
// end_out_of_memory(). The memory that the X library or its XCB connection
// fails to get for a reply, an event or a request ends the connection,
// which the X library reports to its I/O error handler: the one set here
// says so when memory was the cause. The toolkit reports its own failed
// allocations as an "allocError" to its error handler, which this one
// answers the same way. A call whose null result has another meaning that
// the program already handles (no such property, no font of that name, no
// monitors known, a server without shared memory) keeps that handling,
// which is then also its answer to a lack of memory.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

// Before the first connection: the X library's handler of broken
// connections, the process's, for every connection of the run (the
// toolkit's, whose opening already reads replies, and the wallpaper's).
void end_when_x_memory_runs_out();
// Once the toolkit's application context is made: its error handler.
void end_when_toolkit_memory_runs_out(XtAppContext app);

// After a reply or a check taken from the XCB connection, which answers
// nothing (no reply and no error) once the connection is broken: where its
// memory broke it, the end of the run. Any other break is left to the X
// library, which reports it on its next request.
void check_connection_memory(Display* d);
