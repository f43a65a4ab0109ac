// Frames put on the window at once: back to back, or on the program's
// timer at the refresh rate where there is no Present (or it failed).
#pragma once

#include "x11/show/showing.h"

class ShowAtOnce final : public FrameShow {
public:
    ShowAtOnce(FrameClock clock, const ShowContext& context) : FrameShow(clock), context_(context) {}
    double frame_due(double now, double previous_due) override;
    void before_compose(Composer& c, Tiling& t) override;
    void show(Composer& c, const Tiling& t, double started) override;
    void last_frame(Composer& c, const Tiling& t) override;
    void show_again(Composer& c, const Tiling& t) override;

private:
    ShowContext context_;
    double server_wait_ = 0;  // before this frame was composed, for the readout
};
