// The ways of showing a frame, a table by the clock that paces them: put
// on the window at once, frames back to back or on the program's timer at
// the refresh, or presented at a refresh through Present; and the one
// choice among them, made when the frames start.
#pragma once

#include <memory>

#include "x11/show/showing.h"

// The ways of showing, by the clock that paces them.
struct ShowRow {
    FrameClock clock;
    const char* word;  // what the way is called
    std::unique_ptr<FrameShow> (*make)(const ShowContext& context);
};
extern const ShowRow show_table[];

// The way of the clock given, made.
std::unique_ptr<FrameShow> make_show(FrameClock clock, const ShowContext& context);
// The one choice: Present on the window drawn in where -vsync asks for it
// and the server has it, else the timer at the window's monitor's refresh;
// -novsync, frames back to back.
std::unique_ptr<FrameShow> choose_show(const ShowContext& context);
// The window's monitor's refresh read anew, and the cap in refreshes.
void read_refresh(Pacing& pacing, const Surface& sf, const Settings& s);

