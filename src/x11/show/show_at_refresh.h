// Frames presented at a refresh through Present, on a window where it is
// open; should Present fail, the way names the timer's to take over.
#pragma once

#include <vector>

#include "x11/show/presented_pixmaps.h"
#include "x11/show/showing.h"

class ShowAtRefresh final : public FrameShow {
public:
    // Present's events reach this way from now on, and the frames are
    // copied onto the window whole.
    explicit ShowAtRefresh(const ShowContext& context);
    ~ShowAtRefresh() override;
    bool allows_frame(double now) override;
    bool waits_for_display() const override;
    double frame_due(double now, double previous_due) override;
    void before_compose(Composer& c, Tiling& t) override;
    void show(Composer& c, const Tiling& t, double started) override;
    void show_again(Composer& c, const Tiling& t) override;
    void before_close(Composer& c, const Tiling& t) override;
    void after_last_moment() override;
    void follow_window() override;
    void pixmaps_gone() override;
    std::optional<FrameClock> fallback() const override;

private:
    static void on_present_event(void* self);
    void count_shown();
    void fall_back(const char* why);
    double period() const;
    void draw_readout_in(const std::vector<FramePiece>& pieces);
    ShowContext context_;
    Presenting& presenting_;
    bool failed_ = false;
    bool any_shown_ = false;  // a frame has been sent: there is one to show again
};
