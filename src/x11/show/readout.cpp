#include "x11/show/readout.h"

#include <X11/StringDefs.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/dpi.h"
#include "base/memory.h"

// Whether the resources (-fn, -xrm, the server's property) name the label's
// font: the user's font is taken as it is.
static bool font_given(const Surface& sf) {
    String value = nullptr;
    XtResource resource = {const_cast<char*>(XtNfont), const_cast<char*>(XtCFont), XtRString, sizeof(String), 0,
                           XtRString, nullptr};
    XtGetApplicationResources(sf.windows.label_widget, &value, &resource, 1, nullptr, 0);
    return value != nullptr;
}

// The font's full name, as the server gives it; "" without one.
static std::string font_name(Display* d, XFontStruct* font) {
    unsigned long atom = 0;
    if (!XGetFontProperty(font, XA_FONT, &atom) || atom == None) return "";
    char* name = XGetAtomName(d, static_cast<Atom>(atom));
    std::string text = name ? name : "";
    if (name) XFree(name);
    return text;
}

// The default's family in a larger size: one of its sizes, else its
// outlines scaled; the default where the server has neither or it cannot
// be loaded.
static XFontStruct* larger_font(const Surface& sf, XFontStruct* font, double text_scale) {
    std::string own = font_name(sf.connection.display, font);
    std::string pattern = font_sizes_pattern(own);
    if (pattern.empty()) return font;
    int count = 0;
    char** listed = XListFonts(sf.connection.display, pattern.c_str(), 4096, &count);
    std::vector<std::string> names(listed, listed + (listed ? count : 0));
    if (listed) XFreeFontNames(listed);
    int height = font->ascent + font->descent;
    int pixels = font_pixel_size(own);
    std::string chosen = nearest_larger_font(names, pixels > 0 ? pixels : height, height * text_scale);
    // A family drawn from outlines has no sizes of its own to choose from:
    // the server scales it to the size asked.
    if (chosen.empty())
        chosen = scaled_font(names, static_cast<int>(std::lround((pixels > 0 ? pixels : height) * text_scale)));
    if (chosen.empty()) return font;
    XFontStruct* larger = XLoadQueryFont(sf.connection.display, chosen.c_str());
    return larger ? larger : font;
}

void create_readout(Surface& sf, double text_scale) {
    XFontStruct* font = nullptr;
    XtVaGetValues(sf.windows.label_widget, XtNfont, &font, nullptr);
    if (font && text_scale > 1 && !font_given(sf)) font = larger_font(sf, font, text_scale);
    sf.gcs.readout_font = font;
    sf.gcs.readout_margin = static_cast<int>(std::lround(4 * std::max(text_scale, 1.0)));
    sf.gcs.readout_gc = must(XCreateGC(sf.connection.display, sf.windows.top_window, 0, nullptr));
    XSetForeground(sf.connection.display, sf.gcs.readout_gc,
                   WhitePixel(sf.connection.display, sf.connection.screen_number));
    XSetBackground(sf.connection.display, sf.gcs.readout_gc,
                   BlackPixel(sf.connection.display, sf.connection.screen_number));
    if (font) XSetFont(sf.connection.display, sf.gcs.readout_gc, font->fid);
}

void draw_readout(const Surface& sf, Drawable where, int x, int y, const char* text) {
    int ascent = sf.gcs.readout_font ? sf.gcs.readout_font->ascent : 10;
    XDrawImageString(sf.connection.display, where, sf.gcs.readout_gc, x + sf.gcs.readout_margin,
                     y + sf.gcs.readout_margin + ascent, text, static_cast<int>(std::strlen(text)));
}
