// Text for the properties that must hold UTF-8 (_NET_WM_NAME): a title
// given in the locale's own encoding is converted from it, and whatever is
// not valid UTF-8 after that is replaced, so that no window list is handed
// broken text.
#pragma once

#include <string>

bool valid_utf8(const std::string& text);
// The text as UTF-8: as it is where it is valid, else converted from
// `charset` (the locale's, as nl_langinfo names it), else with every byte
// that is no part of a valid sequence replaced by U+FFFD.
std::string as_utf8(const std::string& text, const char* charset);
