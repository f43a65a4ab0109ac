/*
 * Makes one graphics context and font record that later draws reuse, so create_readout must run
 * before draw_readout.
 */
#include "display/readout.h"

#include <X11/StringDefs.h>

#include <cstring>

void create_readout(Surface& sf) {
    XFontStruct* font = nullptr;
    XtVaGetValues(sf.label_widget, XtNfont, &font, nullptr);
    sf.readout_font = font;
    sf.readout_gc = XCreateGC(sf.display, sf.top_window, 0, nullptr);
    XSetForeground(sf.display, sf.readout_gc, WhitePixel(sf.display, sf.screen_number));
    XSetBackground(sf.display, sf.readout_gc, BlackPixel(sf.display, sf.screen_number));
    if (font) XSetFont(sf.display, sf.readout_gc, font->fid);
}

void draw_readout(const Surface& sf, Drawable where, int x, int y, const char* text) {
    // XDrawImageString takes y as the baseline: with y 0 and no font, the text sits on 4 + 10 =
    // 14.
    int ascent = sf.readout_font ? sf.readout_font->ascent : 10;
    XDrawImageString(sf.display, where, sf.readout_gc, x + 4, y + 4 + ascent, text,
                     static_cast<int>(std::strlen(text)));
}
