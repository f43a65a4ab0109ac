/*
 * Warps the pointer to a spot inside the window, then fakes the key's press and release through
 * XTest, with Shift held around them when asked.
 */
#include "support/keys.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

void press_key(Display* dpy, Window over, KeySym keysym, bool shift) {
    XWarpPointer(dpy, None, over, 0, 0, 0, 0, 10, 10);
    KeyCode code = XKeysymToKeycode(dpy, keysym);
    KeyCode shift_code = XKeysymToKeycode(dpy, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(dpy, shift_code, True, 0);
    XTestFakeKeyEvent(dpy, code, True, 0);
    XTestFakeKeyEvent(dpy, code, False, 0);
    if (shift) XTestFakeKeyEvent(dpy, shift_code, False, 0);
    // The fake events may still sit in Xlib's buffer; this returns once the server has processed
    // them.
    XSync(dpy, False);
}
