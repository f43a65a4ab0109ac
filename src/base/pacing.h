// When frames are drawn: what paces them (the display's refresh through
// Present, the program's timer at the refresh rate, or nothing), the
// frame-rate cap, the pause while nobody can see the window, and the rate
// readout's figures. Times are seconds of a monotonic clock.
#pragma once

#include <cstdint>
#include <vector>

// When the next frame is due: one period after the previous one was due, so
// that the timer's lateness does not add up and the rate is the cap's; but
// now when it fell more than a period behind (frames that took longer than
// the cap allows are not caught up). With no cap (0) it is now. A frame may
// start once its due time is not after now.
double next_frame_start(double previous_due, double now, int max_fps);
// The same for frames a period (seconds) apart; 0 is now.
double next_start_after(double previous_due, double now, double period);

// What gives the frames their moments. With -vsync each frame is handed to
// the server's Present extension for a vertical blank; where the server has
// no Present (or it failed) the program's timer starts them at the refresh
// rate; with -novsync they follow one another, under the cap alone.
enum class FrameClock { back_to_back, present, refresh_timer };
FrameClock frame_clock(bool vsync, bool present_works);

// How many refreshes each frame stays on the screen: the smallest k whose
// rate refresh_hz / k is at most max_fps (0: no cap, every refresh).
int refreshes_per_frame(double refresh_hz, int max_fps);

// The refresh a window is paced at without Present: that of the monitor
// (an output's area on the screen and its mode's rate) that holds most of
// the window; 60 a second where no monitor with a known rate holds any of it.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};
struct OutputRefresh {
    ScreenArea area;
    double hz = 0;  // 0: not known
};
constexpr double fallback_refresh_hz = 60;
double refresh_of_window(const ScreenArea& window, const std::vector<OutputRefresh>& outputs);

// The period of the program's timer in each clock: k refreshes, or the
// cap's own period back to back (0: none); none with Present, whose
// target refresh does the pacing.
double frame_period(FrameClock clock, double refresh_hz, int max_fps);

// When the pause of -wait (microseconds) after a frame that ended at
// frame_end is over: the next frame is not due before then. -1 with no
// wait: there is no pause, and the cap alone says when.
double pause_over(double frame_end, int wait);

// Whether frames come no faster than a screen shows them: a cap of at most
// 60 frames a second, or a wait of at least a sixtieth of a second after
// each (microseconds). Such frames have time to spare.
bool frames_paced(int max_fps, int wait);
// Frames at the display's refresh (-vsync) of a drawing area up to
// 1920 x 1200 have that time to spare too: one thread composes one in a
// fraction of a refresh, for less processor time than several.
bool paced_at_refresh(bool vsync, long drawing_pixels);
// Whether a frame has time to spare and is composed on one thread: paced
// by a cap, a pause or the refresh of a small window, and with a cell light
// enough. Beyond a thousand elements the program's drawing of the cell takes
// one core the better part of a millisecond, and ten thousand most of a
// refresh: such a cell wants the threads whatever the pace.
bool composed_at_leisure(int max_fps, int wait, bool vsync, long drawing_pixels, int elements);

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
    int refreshes = 1;              // each frame stays this many refreshes
};
// Counts one frame; true when the figures were renewed.
bool count_frame(FrameMeter& meter, double now, double server_seconds);
// "30.0 fps  4.2 ms", or "-- fps" before the first whole second; "every
// 2nd refresh" after it where frames come at every k-th refresh.
void readout_text(const FrameMeter& meter, char* out, int size);
