// The frame loop and the one way out: frame_step is the toolkit's work
// procedure, one frame per call; SIGINT is only recorded and acted on by the
// main thread; exit_program ends every normal run.
#pragma once

#include <X11/Intrinsic.h>

#include <csignal>

extern volatile std::sig_atomic_t interrupt_requested;

Boolean frame_step(XtPointer client_data);
void on_interrupt(int signal_number);
[[noreturn]] void exit_program();
