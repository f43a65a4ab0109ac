#include "base/pacing.h"

#include <cstdio>

double next_frame_start(double previous_due, double now, int max_fps) {
    if (max_fps <= 0) return now;
    double period = 1.0 / max_fps;
    double due = previous_due + period;
    return due < now - period ? now : due;
}

double pause_over(double frame_end, int wait) { return wait > 0 ? frame_end + wait * 1e-6 : -1; }

bool frames_paced(int max_fps, int wait) {
    constexpr int screen_rate = 60;
    return (max_fps > 0 && max_fps <= screen_rate) || wait >= 1000000 / screen_rate;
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
    meter.fps = meter.frames / elapsed;
    meter.server_ms = 1000.0 * meter.server_seconds / meter.frames;
    meter.shown = true;
    meter.second_start = now;
    meter.frames = 0;
    meter.server_seconds = 0;
    return true;
}

void readout_text(const FrameMeter& meter, char* out, int size) {
    if (!meter.shown)
        std::snprintf(out, static_cast<std::size_t>(size), "-- fps");
    else
        std::snprintf(out, static_cast<std::size_t>(size), "%.1f fps  %.1f ms", meter.fps, meter.server_ms);
}
