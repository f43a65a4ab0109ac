// XPrismoire: an animated kaleidoscope for X.
//
// How it works. Start-up runs once, in a fixed order: settings and the
// command line, the display (toolkit, windows, shared graphics contexts), the
// tiling plan for the window's size, the elements (which seed the random
// sequence), the animation file, the event handlers and the window manager's
// properties. Then the toolkit's main loop runs frame_step, a work
// procedure registered whenever a frame is wanted: one frame is composed by
// the composer chosen (in the program's own memory, shared with the server,
// or by the server in off-screen pixmaps), then shown the way chosen, at the
// display's next refresh through Present or at once as the window's
// background; the elements drift (or are pulled towards an animation's
// picture), the picture turns a little and the animation clock ticks.
// Events are handled between two frames, never during one. Where the next
// frame must wait (for Present's word that a frame was shown, for a
// frame-rate cap, or while nobody can see the window), the frame step takes
// itself off the loop, which sleeps on the connection, the frame timer's
// descriptor and the signals' pipe until one of them brings it back. Every
// normal ending goes through exit_program; the ending signals only leave a
// note (and a byte on the pipe that wakes the loop) that the main thread
// acts on.
//
// The program's state is one record, Program (src/app/program.h), made by
// start_up once the settings are settled and handed to the toolkit's
// callbacks as their client data; each function below it takes the parts
// it works on. How a frame reaches the window is one seam, x11/show/showing.
//
// Where to read on: src/app/lifecycle.cpp for start-up, src/app/frames.cpp
// for the frame step, src/app/planning.cpp for the pictures and their
// composers, src/x11/show/showing.h for how a frame reaches the window and
// src/x11/compose/frame.cpp for the requests of a frame; src/geometry for the
// plan, the masks and the copy positions; src/elements for what is drawn and
// how it moves; src/animation for the file and playback; src/base for the
// settings and the option table. Nothing in src/base, src/geometry,
// src/elements or src/animation knows of X.

#include "app/lifecycle.h"
#include "app/program.h"
#include "base/memory.h"

int main(int argc, char** argv) {
    end_when_memory_runs_out();
    Program& program = start_up(argc, argv, {seed_from_clock(), true, nullptr});
    start_frames(program);
    XtAppMainLoop(program.surface.connection.app_context);
    return 0;
}
