// Numbers from text, as the command line and the animation file give them.
#pragma once

// Converts like atoi (leading white space, optional sign, decimal digits up
// to the first other character, 0 without digits), but a value outside int
// saturates to INT_MIN or INT_MAX instead of being undefined.
int token_value(const char* text);
