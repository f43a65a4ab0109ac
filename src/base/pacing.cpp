/*
 * Works out when frames start, how far apart they come and what rate is shown, from plain values
 * alone. No state is kept here: the caller carries the previous due time and the FrameMeter
 * between calls. frame_clock picks the clock, frame_period turns it into a period, and count_frame
 * renews the figures that readout_text prints.
 */
#include "base/pacing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

double next_frame_start(double previous_due, double now, int max_fps) {
    return next_start_after(previous_due, now, max_fps > 0 ? 1.0 / max_fps : 0);
}

double next_start_after(double previous_due, double now, double period) {
    if (period <= 0) return now;
    double due = previous_due + period;
    // With a period of 0.1 and a previous due time of 1.0, a call at 1.15 still gives 1.1, so a
    // small delay is made up; at 1.25 the schedule restarts from now.
    return due < now - period ? now : due;
}

FrameClock frame_clock(bool vsync, bool present_works) {
    if (!vsync) return FrameClock::back_to_back;
    return present_works ? FrameClock::present : FrameClock::refresh_timer;
}

int refreshes_per_frame(double refresh_hz, int max_fps) {
    if (max_fps <= 0 || refresh_hz <= max_fps) return 1;
    // A rate a hair above the cap (59.94 Hz for 30) is the display's own
    // rounding, not a reason to skip one more refresh.
    int k = static_cast<int>(std::ceil(refresh_hz / max_fps * (1 - 1e-3)));
    // 144 Hz under a cap of 60 gives 2.4, so 3 refreshes and 48 frames a second; 60.02 Hz under 30
    // gives 2 where the bare quotient would round up to 3.
    return std::max(k, 1);
}

static long overlap(const ScreenArea& a, const ScreenArea& b) {
    long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    // Both sides are tested because two negative spans would multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

double refresh_of_window(const ScreenArea& window, const std::vector<OutputRefresh>& outputs) {
    double hz = fallback_refresh_hz;
    long most = 0;
    for (const OutputRefresh& o : outputs) {
        long shared = overlap(window, o.area);
        // Strictly more, so of monitors sharing equal areas the first listed wins.
        if (o.hz > 0 && shared > most) {
            most = shared;
            hz = o.hz;
        }
    }
    return hz;
}

double frame_period(FrameClock clock, double refresh_hz, int max_fps) {
    switch (clock) {
    case FrameClock::back_to_back: return max_fps > 0 ? 1.0 / max_fps : 0;
    // Needs a refresh_hz above 0, which refresh_of_window ensures; 144 Hz under a cap of 60 gives
    // 3 / 144 s.
    case FrameClock::refresh_timer: return refreshes_per_frame(refresh_hz, max_fps) / refresh_hz;
    case FrameClock::present: return 0;
    }
    return 0;
}

double pause_over(double frame_end, int wait) { return wait > 0 ? frame_end + wait * 1e-6 : -1; }

bool frames_paced(int max_fps, int wait) {
    constexpr int screen_rate = 60;
    // The division is whole, so a wait of 16666 microseconds already counts; a cap of 0 means none
    // and does not.
    return (max_fps > 0 && max_fps <= screen_rate) || wait >= 1000000 / screen_rate;
}

bool paced_at_refresh(bool vsync, long drawing_pixels) {
    constexpr long one_thread_pixels = 1920L * 1200L;
    return vsync && drawing_pixels <= one_thread_pixels;
}

bool composed_at_leisure(int max_fps, int wait, bool vsync, long drawing_pixels, int elements) {
    constexpr int light_cell_elements = 1000;
    bool paced = frames_paced(max_fps, wait) || paced_at_refresh(vsync, drawing_pixels);
    return paced && elements <= light_cell_elements;
}

bool frames_paused(bool first_frame_drawn, bool root_window, bool mapped, bool fully_obscured) {
    return first_frame_drawn && !root_window && (!mapped || fully_obscured);
}

bool count_frame(FrameMeter& meter, double now, double server_seconds) {
    // Frames are counted at their ends of the intervals they close, so the
    // frame that opens the first second is not one of them.
    if (meter.second_start < 0) {
        meter.second_start = now;
        return false;
    }
    ++meter.frames;
    meter.server_seconds += server_seconds;
    double elapsed = now - meter.second_start;
    if (elapsed < 1.0) return false;
    // Divided by the time really elapsed, so 33 frames in 1.1 s read as 30; frames is at least 1
    // here.
    meter.fps = meter.frames / elapsed;
    meter.server_ms = 1000.0 * meter.server_seconds / meter.frames;
    meter.shown = true;
    meter.second_start = now;
    meter.frames = 0;
    meter.server_seconds = 0;
    return true;
}

// 2nd, 3rd, 4th, ..., 11th, 12th, 13th, ..., 21st.
static std::string ordinal(int n) {
    // The last two digits decide the teens: 111 gives 111th, 121 gives 121st.
    int tens = n % 100, units = n % 10;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) suffix = units == 1 ? "st" : units == 2 ? "nd" : units == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

void readout_text(const FrameMeter& meter, char* out, int size) {
    // size is the full length of out and must not be negative; longer text is cut.
    if (!meter.shown)
        std::snprintf(out, static_cast<std::size_t>(size), "-- fps");
    else if (meter.refreshes <= 1)
        std::snprintf(out, static_cast<std::size_t>(size), "%.1f fps  %.1f ms", meter.fps, meter.server_ms);
    else
        std::snprintf(out, static_cast<std::size_t>(size), "%.1f fps  %.1f ms  every %s refresh", meter.fps,
                      meter.server_ms, ordinal(meter.refreshes).c_str());
}
