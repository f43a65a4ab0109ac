// When frames are drawn: the frame-rate cap, the pause while nobody can see
// the window, and the rate readout's figures. Times are seconds of a
// monotonic clock.
#pragma once

// When the next frame is due: one period after the previous one was due, so
// that the timer's lateness does not add up and the rate is the cap's; but
// now when it fell more than a period behind (frames that took longer than
// the cap allows are not caught up). With no cap (0) it is now. A frame may
// start once its due time is not after now.
double next_frame_start(double previous_due, double now, int max_fps);

// When the pause of -wait (microseconds) after a frame that ended at
// frame_end is over: the next frame is not due before then. -1 with no
// wait: there is no pause, and the cap alone says when.
double pause_over(double frame_end, int wait);

// Whether frames come no faster than a screen shows them: a cap of at most
// 60 frames a second, or a wait of at least a sixtieth of a second after
// each (microseconds). Such frames have time to spare.
bool frames_paced(int max_fps, int wait);

// Whether frames stop: only once the first frame is drawn, never on the root
// window, and only while the window drawn in is unmapped or fully covered.
bool frames_paused(bool first_frame_drawn, bool root_window, bool mapped, bool fully_obscured);

// The readout: frames per second and the server's milliseconds per frame
// over the last whole second.
struct FrameMeter {
    double second_start = -1;  // when the second being counted began
    int frames = 0;
    double server_seconds = 0;  // waited for the server within it
    double fps = 0, server_ms = 0;  // of the last whole second
    bool shown = false;             // figures of a whole second exist
};
// Counts one frame; true when the figures were renewed.
bool count_frame(FrameMeter& meter, double now, double server_seconds);
// "30.0 fps  4.2 ms", or "-- fps" before the first whole second.
void readout_text(const FrameMeter& meter, char* out, int size);
