#include "display/wm.h"

#include <X11/Intrinsic.h>
#include <X11/Xutil.h>
#include <X11/xpm.h>

#include "display/icon_xpm.h"

Pixmap create_icon_pixmap(const Surface& sf) {
    XpmAttributes attributes{};
    attributes.valuemask = XpmColormap | XpmSize | XpmReturnPixels | XpmCloseness;
    attributes.colormap = sf.colormap;
    attributes.closeness = 40000;  // take a near colour on a full colormap
    Pixmap pixmap = None, shape = None;
    XpmCreatePixmapFromData(sf.display, sf.root_window, const_cast<char**>(icon_xpm), &pixmap, &shape,
                            &attributes);
    // The pixel list it returns is ours to release; the colours stay allocated
    // for the icon.
    XpmFreeAttributes(&attributes);
    return pixmap;
}

static void set_hints(const Surface& sf, long flags, Pixmap icon) {
    XWMHints hints{};
    hints.flags = flags;
    hints.input = True;
    hints.icon_pixmap = icon;
    XSetWMHints(sf.display, sf.top_window, &hints);
}

void set_wm_properties(Surface& sf) {
    if (!sf.own_window) return;
    XtSetSensitive(sf.shell_widget, True);
    XtSetSensitive(sf.label_widget, True);
    set_hints(sf, InputHint, None);
    sf.wm_protocols_atom = XInternAtom(sf.display, "WM_PROTOCOLS", False);
    sf.wm_delete_window_atom = XInternAtom(sf.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(sf.display, sf.top_window, &sf.wm_delete_window_atom, 1);
    XStoreName(sf.display, sf.top_window, "XPrismoire");
    XSetIconName(sf.display, sf.top_window, "XPrismoire");
    sf.icon_pixmap = create_icon_pixmap(sf);
    // Replaces the whole hints property: from here on only the icon.
    set_hints(sf, IconPixmapHint, sf.icon_pixmap);
}
