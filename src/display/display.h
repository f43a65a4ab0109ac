// The connection to the X server through the toolkit: the application shell
// and the label widget whose window shows the frames, the two window roles
// (top_window, where graphics contexts and pixmaps are made; canvas_window,
// whose background shows each frame) and the shared graphics contexts.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

extern XtAppContext app_context;
extern Widget shell_widget;
extern Widget label_widget;
extern Display* display;
extern int screen_number;
extern Colormap colormap;
extern Window root_window;
extern int screen_depth;
extern unsigned long background_pixel;
extern Window top_window;
extern Window canvas_window;
extern GC background_gc, mask_gc, black_gc, or_gc;

// The pixel that the masks and the cleared levels are filled with. The tiles
// are combined with OR, so this must be the pixel that OR leaves unchanged:
// the screen's black when that is 0 (as on every usual visual), else 0.
unsigned long empty_pixel(unsigned long black_pixel);

void init_display(int& argc, char** argv);
void open_display(int& argc, char** argv);
void create_gcs();
// width and height from the shell's size, as the toolkit gave it.
void read_shell_size();
