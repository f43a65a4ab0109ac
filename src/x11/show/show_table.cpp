/*
 * Settles on one FrameClock from the settings and whether Present opens, then builds the FrameShow
 * whose table row carries that clock.
 */
#include "x11/show/show_table.h"

#include "x11/show/show_at_once.h"
#include "x11/show/show_at_refresh.h"
#include "x11/windows/monitors.h"

// The clock is a template argument because a row's make is a plain function pointer that receives
// only the context.
template <FrameClock clock>
static std::unique_ptr<FrameShow> make_at_once(const ShowContext& context) {
    return std::make_unique<ShowAtOnce>(clock, context);
}

static std::unique_ptr<FrameShow> make_at_refresh(const ShowContext& context) {
    return std::make_unique<ShowAtRefresh>(context);
}

const ShowRow show_table[] = {
    {FrameClock::back_to_back, "back to back", make_at_once<FrameClock::back_to_back>},
    {FrameClock::refresh_timer, "on the timer at the refresh", make_at_once<FrameClock::refresh_timer>},
    {FrameClock::present, "presented at the refresh", make_at_refresh},
};

std::unique_ptr<FrameShow> make_show(FrameClock clock, const ShowContext& context) {
    for (const ShowRow& row : show_table)
        if (row.clock == clock) return row.make(context);
    // A clock without a row gives null, so a new FrameClock needs its row above.
    return nullptr;
}

void read_refresh(Pacing& pacing, const Surface& sf, const Settings& s) {
    pacing.refresh_hz = window_refresh_hz(sf);
    pacing.refreshes = refreshes_per_frame(pacing.refresh_hz, s.max_fps);
}

std::unique_ptr<FrameShow> choose_show(const ShowContext& context) {
    const Surface& sf = context.surface;
    const Settings& s = context.settings;
    // Without vsync the && stops first, and Present is never opened.
    bool present = s.vsync && open_present(context.presenting, sf.connection.display, sf.windows.canvas_window);
    FrameClock clock = frame_clock(s.vsync, present);
    // Read before the way is made, so its constructor already finds the refresh in the shared
    // pacing; back to back leaves those fields untouched.
    if (clock != FrameClock::back_to_back) read_refresh(context.pacing, sf, s);
    return make_show(clock, context);
}
