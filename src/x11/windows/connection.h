// Opening the display: the toolkit with its options and resources, then the
// windows (on the root, in someone else's window, or of its own), the real
// size of the drawing area and the shared graphics contexts, all into the
// Surface record.
#pragma once

#include "base/settings.h"
#include "x11/windows/surface.h"

void open_toolkit(Surface& sf, const Settings& s, int& argc, char** argv);
void open_windows(Surface& sf, const Settings& s, int& argc, char** argv);
// An animated root under a compositing manager: the frames go to a desktop
// window of the screen's size instead, unmapped until show_window; true
// when it was made now (its window manager's properties are still to be
// set), false when the one made before is taken again. One that has gone
// since is made afresh.
bool open_desktop_window(Surface& sf);
// A desktop window takes the screen's size again after the screen changed.
void fit_desktop_to_screen(Surface& sf);
// Back on the root window: the desktop window is withdrawn, kept for the
// next time (it may be gone already).
void leave_desktop_window(Surface& sf);
// A resource of the program from the toolkit's database (context: the
// Surface), or nullptr.
const char* toolkit_resource(const char* name, const char* class_name, void* context);
// The desktop's Xft.dpi from the display's resource database (where the
// server's resource property puts it), or 0 where it is not set or is no
// positive number.
double desktop_dpi(const Surface& sf);
void create_gcs(Surface& sf);
// The drawing area's size from the shell's, as the toolkit gave it.
void read_shell_size(Surface& sf);
// Whether the display's connection is a local socket: the server runs on
// this machine and could share memory with the program.
bool local_connection(Display* display);
