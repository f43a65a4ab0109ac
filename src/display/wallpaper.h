// The frame of -root -quit as the desktop's wallpaper: a copy kept on the
// server after the program ends, published in the root window's
// _XROOTPMAP_ID and ESETROOT_PMAP_ID for programs that draw over the
// desktop, replacing (and releasing) the wallpaper published before.
#pragma once

#include <X11/Xlib.h>

#include <optional>

// The earlier wallpaper pixmap to release: only one that both properties
// name, the sign that a wallpaper setter keeps it alive for them.
std::optional<Pixmap> wallpaper_to_release(std::optional<Pixmap> root_pixmap_id,
                                           std::optional<Pixmap> esetroot_pixmap_id);

// Whether this run leaves a wallpaper behind: one frame on the real root.
bool leaves_wallpaper();
void publish_wallpaper();
