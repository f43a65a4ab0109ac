// The display the toolkit tries to open, for the line that says it could
// not: the name as the toolkit takes it from the command line (-display, or
// a display resource given with -xrm), else DISPLAY.
#pragma once

#include <string>

// The name the toolkit tries for this command line (argv[0] the program's
// name), as XDisplayName gives it: "" where neither the command line nor
// DISPLAY names one. Looks only; argv is left as it is.
std::string toolkit_display_name(int argc, char** argv);

// The one line for standard error when that display did not open;
// `display_variable` is DISPLAY's value (nullptr where it is unset).
std::string unopened_display_line(const std::string& name, const char* display_variable);
