// The program's state, in one record: the settings, the front end it runs
// on, the elements and the random sequence they are drawn from, the
// animation store and playback, the picture's turn, the clock playback
// reads and the frame loop's state. start_up makes the one instance once
// the settings are settled; the front end's hooks get it as their loop,
// and the functions below take the parts they work on. Nothing here knows
// which display the program runs on.
#pragma once

#include <utility>

#include "animation/playback.h"
#include "animation/store.h"
#include "base/random.h"
#include "base/settings.h"
#include "elements/elements.h"
#include "front/front_end.h"
#include "geometry/angles.h"

// The frame loop's own state: whether it runs and how it is brought back,
// when the last frame was due, the pause of -wait, and the frames drawn.
struct FrameLoop {
    bool started = false;          // start_frames has run: the program's own loop
    bool registered = false;       // frame_step is the front end's idle step
    bool timer_set = false;        // the frame timer brings it back
    bool picture_advanced = false;  // this frame's composer has advanced the picture already
    int timer_fd = -1;             // the cap's and the pause's timer, on the monotonic clock
    double previous_due = -1;      // when the last frame was due, monotonic seconds; -1 before the first
    double pause_over = -1;        // the -wait pause after the last frame ends then; -1: none
    bool exit_after_pause = false;  // -quit: the one frame is drawn, the way out follows its pause
    long frames = 0;
};

struct Program {
    Program(Settings settled, FrontEnd& front_end) : settings(std::move(settled)), front(front_end) {}
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const Settings settings;  // settled once, before the record is made
    FrontEnd& front;          // the display's side: windows, composing, showing
    Elements elements;
    RandomSequence random;  // the program's one sequence: elements, drift, the animation chosen
    Store store;
    Playback playback;
    Rotation rotation;
    Clock clock = system_clock;  // what playback reads the time from
    FrameLoop loop;
};
