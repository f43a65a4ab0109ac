#include "x11/windows/wm.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/xpm.h>

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/utf8.h"
#include "x11/windows/icon_xpm.h"

Pixmap create_icon_pixmap(const Surface& sf) {
    XpmAttributes attributes{};
    attributes.valuemask = XpmColormap | XpmSize | XpmReturnPixels | XpmCloseness;
    attributes.colormap = sf.connection.colormap;
    attributes.closeness = 40000;  // take a near colour on a full colormap
    Pixmap pixmap = None, shape = None;
    XpmCreatePixmapFromData(sf.connection.display, sf.connection.root_window, const_cast<char**>(icon_xpm), &pixmap,
                            &shape, &attributes);
    // Colours the colormap cannot give, or memory the library cannot have,
    // leave the window without an icon: the program runs on without one.
    // The pixel list it returns is ours to release; the colours stay allocated
    // for the icon.
    XpmFreeAttributes(&attributes);
    return pixmap;
}

// The toolkit's own hints (the input hint and the initial state that
// -iconic sets) with the icon beside them: a window manager that finds no
// input hint may never give the window the keyboard. The desktop window
// that stands in for the root reads no keys, as the root does not: with
// its input hint False and no WM_TAKE_FOCUS it is never given the focus,
// however it is clicked.
static void set_hints(const Surface& sf, Pixmap icon) {
    XWMHints hints{};
    if (XWMHints* given = XGetWMHints(sf.connection.display, sf.windows.top_window)) {
        hints = *given;
        XFree(given);
    }
    hints.flags |= InputHint | IconPixmapHint;
    hints.input = sf.windows.root_stand_in ? False : True;
    hints.icon_pixmap = icon;
    XSetWMHints(sf.connection.display, sf.windows.top_window, &hints);
}

// The icon as task bars and window switchers read it first: ARGB at each of
// its sizes, all made from the one icon source. A format-32 property is
// passed as longs, whatever their width.
static void set_net_wm_icon(const Surface& sf) {
    std::vector<long> data;
    for (int size : net_wm_icon_sizes) {
        std::vector<std::uint32_t> pixels = icon_argb(size);
        if (pixels.empty()) continue;
        data.push_back(size);
        data.push_back(size);
        data.insert(data.end(), pixels.begin(), pixels.end());
    }
    if (data.empty()) return;
    XChangeProperty(sf.connection.display, sf.windows.top_window,
                    XInternAtom(sf.connection.display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
}

// The title the user gave (-title, or the title resource), or nullptr.
static const char* given_title(const Surface& sf) {
    // The text is the resource database's, which outlives the call.
    String title = nullptr;
    XtResource resource = {const_cast<char*>(XtNtitle), const_cast<char*>(XtCTitle), XtRString, sizeof(String), 0,
                           XtRString, nullptr};
    XtGetApplicationResources(sf.windows.shell_widget, &title, &resource, 1, nullptr, 0);
    return title && *title ? title : nullptr;
}

static void set_cardinal(const Surface& sf, const char* property, long value) {
    Atom atom = XInternAtom(sf.connection.display, property, False);
    XChangeProperty(sf.connection.display, sf.windows.top_window, atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
}

static void set_utf8(const Surface& sf, const char* property, const char* text) {
    Atom atom = XInternAtom(sf.connection.display, property, False);
    Atom utf8 = XInternAtom(sf.connection.display, "UTF8_STRING", False);
    XChangeProperty(sf.connection.display, sf.windows.top_window, atom, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
}

// The encoding of the user's locale, which a title on the command line is
// written in; the program itself runs in the C locale.
static std::string locale_charset() {
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return "";
    std::string charset = nl_langinfo_l(CODESET, user);
    freelocale(user);
    return charset;
}

// The names window lists and tools such as xdotool read: the title in UTF-8,
// and the process with the machine it runs on.
static void set_extended_names(const Surface& sf, const char* name) {
    std::string text = as_utf8(name, locale_charset().c_str());
    set_utf8(sf, "_NET_WM_NAME", text.c_str());
    set_utf8(sf, "_NET_WM_ICON_NAME", text.c_str());
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0 && *host) {
        XTextProperty machine;
        char* list[] = {host};
        // It fails only where the text's memory is not there.
        if (!XStringListToTextProperty(list, 1, &machine)) end_out_of_memory();
        XSetWMClientMachine(sf.connection.display, sf.windows.top_window, &machine);
        XFree(machine.value);
    }
    set_cardinal(sf, "_NET_WM_PID", static_cast<long>(getpid()));
}

static void set_atoms(const Surface& sf, const char* property, const std::vector<const char*>& names) {
    std::vector<Atom> atoms;
    for (const char* name : names) atoms.push_back(XInternAtom(sf.connection.display, name, False));
    XChangeProperty(sf.connection.display, sf.windows.top_window, XInternAtom(sf.connection.display, property, False),
                    XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
}

// A desktop window: what a compositor shows beneath all others, on every
// desktop, and what task bars and pagers leave out.
static void set_desktop_properties(const Surface& sf) {
    set_atoms(sf, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
    set_atoms(sf, "_NET_WM_STATE", {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                                    "_NET_WM_STATE_SKIP_PAGER"});
    set_cardinal(sf, "_NET_WM_DESKTOP", 0xFFFFFFFFL);
}

void set_wm_properties(Surface& sf) {
    if (!sf.windows.own_window) return;
    XtSetSensitive(sf.windows.shell_widget, True);
    XtSetSensitive(sf.windows.label_widget, True);
    const char* title = given_title(sf);
    const char* name = title ? title : "XPrismoire";
    sf.connection.wm_protocols_atom = XInternAtom(sf.connection.display, "WM_PROTOCOLS", False);
    sf.connection.wm_delete_window_atom = XInternAtom(sf.connection.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(sf.connection.display, sf.windows.top_window, &sf.connection.wm_delete_window_atom, 1);
    XStoreName(sf.connection.display, sf.windows.top_window, name);
    XSetIconName(sf.connection.display, sf.windows.top_window, name);
    // Made on the root, it outlives a desktop window destroyed with its
    // window manager: the fresh window made after it takes the same one.
    if (sf.windows.icon_pixmap == None) sf.windows.icon_pixmap = create_icon_pixmap(sf);
    set_hints(sf, sf.windows.icon_pixmap);
    set_net_wm_icon(sf);
    set_extended_names(sf, name);
    if (sf.windows.desktop) set_desktop_properties(sf);
}

void show_window(const Surface& sf) {
    // Mapped only now, so that a window manager finds every property above
    // when it sees the map request.
    if (sf.windows.own_window) XtMapWidget(sf.windows.shell_widget);
}
