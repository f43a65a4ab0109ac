// XPrismoire: an animated kaleidoscope.
//
// How it works. The program (src/app) runs on a front end, which owns the
// display: today the X one (src/x11), picked here. Start-up runs once, in
// a fixed order: the command line, the front end's display and its own
// settings (the X resources), the check of every value, then the front
// end's windows, its shared graphics contexts, the tiling plan for the
// window's size, its composer and its way of showing frames; the elements
// (which seed the random sequence), the animation file, and the window
// shown. Then the front end's loop runs frame_step whenever a frame is
// wanted, when no event waits: the front end composes one frame (on X in
// the program's own memory, shared with the server, or by the server in
// off-screen pixmaps) and shows it the way chosen, presented at the
// display's next refresh through Present, or put on the window at once
// (copied there, or as its background where the frame is the window's
// pixmap); the elements drift (or are pulled towards an animation's
// picture), the picture turns a little and the animation clock ticks.
// Events are handled between two frames, never during one. Where the next
// frame must wait (for the display's word that a frame was shown, for a
// frame-rate cap, or while nobody can see the window), the frame step
// takes itself off the loop, which sleeps on the connection, the frame
// timer's descriptor and the signals' pipe until one of them brings it
// back. Every normal ending goes through exit_program; the ending signals
// only leave a note (and a byte on the pipe that wakes the loop) that the
// main thread acts on.
//
// The program's state is one record, Program (src/app/program.h), made by
// start_up once the settings are settled; the front end's state is one
// record of its own (src/x11/front/record.h). They meet at one seam,
// src/front/front_end.h: the loop asks the front end to compose and show
// a frame and to sleep, and the front end hands the loop its events.
//
// Where to read on: src/app/lifecycle.cpp for start-up, src/app/frames.cpp
// for the frame step, src/x11/front/x_front.cpp for the X front end's side
// of the seam, src/x11/show/showing.h for how a frame reaches the window
// and src/x11/compose/frame.cpp for the requests of a frame; src/geometry
// for the plan, the masks and the copy positions; src/elements for what is
// drawn and how it moves; src/animation for the file and playback;
// src/base for the settings and the option table. Nothing in src/base,
// src/geometry, src/elements, src/animation, src/front or src/app knows of
// X.

#include "app/lifecycle.h"
#include "base/memory.h"
#include "picture/picture_front.h"
#include "x11/front/x_front.h"

// The picture file needs no display; everything else runs on X. Never
// destroyed, as the program's record is not: the process ends with its
// frames on the screen and its threads still there.
static FrontEnd& front_end_for(const GivenOptions& given) {
    if (picture_asked(given)) return *new PictureFront;
    return *new XFront;
}

// A picture's frames start no animation by the clock, so that the same
// seed and settings give the same file at any hour: its clock stands still
// at a minute on which none starts.
static std::int64_t still_time() { return 0; }
static int quiet_minute(std::int64_t) { return 15; }
static const Clock picture_clock = {still_time, quiet_minute};

int main(int argc, char** argv) {
    end_when_memory_runs_out();
    StartUp how{seed_from_clock(), true, nullptr};
    GivenOptions given = read_command_line(argc, argv, how);
    if (picture_asked(given)) how.clock = &picture_clock;
    Program& program = start_up(front_end_for(given), given, argc, argv, how);
    run_frames(program);
}
