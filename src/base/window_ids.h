// The numbers behind the windows and pixmaps that other programs hand over:
// a window to draw in, named on the command line or by a screensaver daemon,
// and the wallpaper pixmap that an earlier setter left on the root window.
#pragma once

#include <optional>
#include <string>

#include "base/settings.h"

// A window id as daemons write it: decimal or 0x hexadecimal, the whole
// text, a resource id of at most 29 bits and not 0.
bool parse_window_id(const char* text, unsigned long* out);
// What the ids are written as, for the refusals.
constexpr const char* window_id_rule = "a decimal or 0x hexadecimal window id";
// Why parse_window_id refuses the text, for its refusal ("expected a
// decimal or 0x hexadecimal window id", or that it is 0 or too large and
// which ids there are); "" when it takes it.
std::string window_id_problem(const std::string& text);
// The text naming the window to draw in, or "": -window-id first, then the
// daemon's variable, which counts only with -root.
std::string embed_request(const Settings& s, const char* environment_value);

// The earlier wallpaper pixmap to release: only one that both properties
// (_XROOTPMAP_ID and ESETROOT_PMAP_ID) name, the sign that a wallpaper
// setter keeps it alive for them.
std::optional<unsigned long> wallpaper_to_release(std::optional<unsigned long> root_pixmap_id,
                                                  std::optional<unsigned long> esetroot_pixmap_id);
