// Text from outside (an option's value, a resource's, a file's name, a
// display's) as the program's lines on standard error show it: whatever
// the text holds, the line stays one line, and nothing in it reaches the
// terminal as a control of its own.
#pragma once

#include <string>

// The text with each control character written as a C escape (\n, \r, \t,
// any other as \xHH); every other byte as it is, so that a name in UTF-8
// still reads as itself.
std::string on_one_line(const std::string& text);
