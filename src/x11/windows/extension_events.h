// Events of the server's extensions that name no widget (Present's generic
// events, RandR's notifications on the root): the toolkit dispatches events
// to widgets by their window, and drops these, so they come through its
// dispatcher for their event type, which hands each to the handlers listed
// here for that type, then to the toolkit's own.
#pragma once

#include <X11/Xlib.h>

// True when the handler took the event.
using ExtensionHandler = bool (*)(XEvent* event, void* data);

// The handler is called with its data for every event of this type.
void handle_extension_events(Display* display, int type, ExtensionHandler handler, void* data);
// Its events no longer reach it.
void stop_handling(ExtensionHandler handler);
