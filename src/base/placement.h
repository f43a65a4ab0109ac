// Where an animated -root is drawn. A compositing manager covers the root
// window with its own picture of the desktop, so frames drawn there are
// never seen; while one runs, such a run draws in a desktop window instead,
// as -desktop does, and it follows a compositor that starts or stops. The
// one frame of -root -quit stays on the root, where its published
// wallpaper is what a compositor shows; a window someone else made is
// drawn in whatever runs.
#pragma once

// Whether the run follows the compositing manager: -root, frame after
// frame, on the real root window (no -window-id nor daemon's window).
bool follows_compositor(bool root, bool quit, bool embedded);
// Whether the frames go to a desktop window instead of the root window:
// a run that follows the compositor, while one runs.
bool desktop_instead_of_root(bool root, bool quit, bool embedded, bool compositor);
