// Opening the display: the toolkit with its options and resources, then the
// windows (on the root, in someone else's window, or of its own), the real
// size of the drawing area and the shared graphics contexts, all into the
// Surface record.
#pragma once

#include "base/settings.h"
#include "display/surface.h"

void open_toolkit(Surface& sf, const Settings& s, int& argc, char** argv);
void open_windows(Surface& sf, const Settings& s, int& argc, char** argv);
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
