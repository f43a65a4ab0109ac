// XWayland, the X server a Wayland desktop runs X programs on: the Wayland
// compositor draws the desktop's background itself and never shows the X
// root window, so frames drawn on the root are never seen there, and no X
// client can reach the Wayland desktop's background. This owns the signs
// that tell such a server, and which runs it refuses.
#pragma once

#include <string>
#include <vector>

// The server is XWayland: it has the XWAYLAND extension (XWayland 23.1 and
// later), or one of its RandR outputs is named XWAYLAND<n>, as every
// XWayland's are.
bool is_xwayland(bool xwayland_extension, const std::vector<std::string>& output_names);

// The frames would go to the real root window: -root, animated or with
// -quit, and no window handed over (-window-id, the daemon's
// XSCREENSAVER_WINDOW). Only such a run is refused on XWayland, and only it
// asks the server; a window handed over and a window of its own (-desktop's
// among them) are drawn in wherever they are shown.
bool draws_on_real_root(bool root, bool embedded);
