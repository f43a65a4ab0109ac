#include "display/wm.h"

#include <X11/Intrinsic.h>
#include <X11/Xutil.h>
#include <X11/xpm.h>

#include "app/settings.h"
#include "display/display.h"
#include "display/icon_xpm.h"

Atom wm_protocols_atom = None;
Atom wm_delete_window_atom = None;
Pixmap icon_pixmap = None;

Pixmap create_icon_pixmap() {
    XpmAttributes attributes{};
    attributes.valuemask = XpmColormap | XpmSize | XpmReturnPixels | XpmCloseness;
    attributes.colormap = colormap;
    attributes.closeness = 40000;  // take a near colour on a full colormap
    Pixmap pixmap = None, shape = None;
    XpmCreatePixmapFromData(display, root_window, const_cast<char**>(icon_xpm), &pixmap, &shape,
                            &attributes);
    // The pixel list it returns is ours to release; the colours stay allocated
    // for the icon.
    XpmFreeAttributes(&attributes);
    return pixmap;
}

static void set_hints(long flags, Pixmap icon) {
    XWMHints hints{};
    hints.flags = flags;
    hints.input = True;
    hints.icon_pixmap = icon;
    XSetWMHints(display, top_window, &hints);
}

void set_wm_properties() {
    if (settings.root != 0) return;
    XtSetSensitive(shell_widget, True);
    XtSetSensitive(label_widget, True);
    set_hints(InputHint, None);
    wm_protocols_atom = XInternAtom(display, "WM_PROTOCOLS", False);
    wm_delete_window_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, top_window, &wm_delete_window_atom, 1);
    XStoreName(display, top_window, "XPrismoire");
    XSetIconName(display, top_window, "XPrismoire");
    icon_pixmap = create_icon_pixmap();
    // Replaces the whole hints property: from here on only the icon.
    set_hints(IconPixmapHint, icon_pixmap);
}
