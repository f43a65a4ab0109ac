// Numbers from text, as the command line and the animation file give them.
#pragma once

#include <string>

// Converts like atoi (leading white space, optional sign, decimal digits up
// to the first other character, 0 without digits), but a value outside int
// saturates to INT_MIN or INT_MAX instead of being undefined.
int token_value(const char* text);

// The number token_value reads from the text as the text writes it, for a
// message about a count that saturated: its sign and digits without the
// leading zeros ("0" where there are none), cut after 20 digits with "...".
std::string number_as_written(const char* text);
