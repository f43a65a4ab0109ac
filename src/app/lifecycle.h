// Start-up, the frame loop and the one way out: start_up runs the fixed
// order of start-up (shared with the benchmark), frame_step is the toolkit's
// work procedure, one frame per call; SIGINT is only recorded and acted on by
// the main thread; exit_program ends every normal run.
#pragma once

#include <X11/Intrinsic.h>

#include <csignal>

extern volatile std::sig_atomic_t interrupt_requested;

struct StartUp {
    unsigned seed;                        // of the one pseudo-random sequence
    bool animations;                      // read the animation file
    void (*after_step)(const char* step); // called after each step, or nullptr
};
// The time in whole seconds, as the program seeds its sequence.
unsigned seed_from_clock();

// Everything before the main loop: settings and the command line, the
// display, the tiling plan, the elements, the animation file, the event
// handlers and the window manager's properties.
void start_up(int& argc, char** argv, const StartUp& how);

// Registers the frame step, the SIGINT handler and the pipe through which
// the handler wakes the toolkit's loop.
void start_frames();
// Makes sure frames come: the frame step is registered again unless it is,
// or a timeout of the frame-rate cap will register it.
void request_frames();
Boolean frame_step(XtPointer client_data);
void on_interrupt(int signal_number);
[[noreturn]] void exit_program();
