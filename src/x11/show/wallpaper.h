// The last frame on the root (of -root -quit, or of an animated -root however
// it ends) as the desktop's wallpaper: a copy kept on the server after the
// program ends, published in the root window's
// _XROOTPMAP_ID and ESETROOT_PMAP_ID for programs that draw over the
// desktop, replacing (and releasing) the wallpaper published before.
#pragma once

#include "x11/compose/tiling.h"
#include "base/settings.h"
#include "x11/windows/surface.h"

// Whether this run leaves a wallpaper behind: frames on the real root, or
// on the desktop window that stands in for it under a compositing manager.
bool leaves_wallpaper(const Settings& s, const Surface& sf);
// The frame is a pixmap of the drawing area's size, which the wallpaper
// takes from the screen's corner; the wallpaper is of the root's size.
void publish_wallpaper(const Surface& sf, Pixmap frame);
