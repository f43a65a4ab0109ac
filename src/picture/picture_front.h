// The picture front end: no display at all. It runs the program's frames
// until the one -picture-frame names, composes that one in memory as a
// 24-bit true-colour screen would show it, and writes it to the -picture
// file as a PNG; then the run ends. The options a picture has no use for
// because they need a display (-root, -window-id, the toolkit's -display
// and the like) are refused, one line and status 2; the X resources are
// not read.
#pragma once

#include <utility>
#include <vector>

#include "front/front_end.h"
#include "picture/picture_frame.h"

class PictureFront final : public FrontEnd {
public:
    void open(int& argc, char** argv, GivenOptions& given) override;
    std::vector<std::string> compose_words() const override { return {"auto"}; }
    double dpi() const override { return 0; }
    void start(const Settings& s, int& argc, char** argv, const LoopHooks& loop_hooks,
               void (*step)(const char* name, void* data), void* step_data) override;
    void elements_made(const Elements& e) override;
    void show_window() override {}

    void watch_readable(int fd, void (*ready)(void* data), void* data) override;
    void step_when_idle(bool (*step)(void* data), void* data) override;
    void run() override;

    Visibility visibility() const override { return {true, true, false}; }
    bool allows_frame(double) override { return true; }
    double frame_due(double now, double) override { return now; }
    void compose(const Elements& e, int angle, NextCell next) override;
    void show(double started) override;
    bool waits_for_display() const override { return false; }
    void finish() override {}
    void last_frame(const Elements&, int) override {}

    void close_frames() override;
    void after_last_moment() override {}
    void release() override {}
    void wait_until_shown() override {}

private:
    const Settings* settings_ = nullptr;
    LoopHooks hooks_;
    int width_ = 0, height_ = 0;
    std::string background_;  // as given, for the cell's clearing; empty: none given
    CellInk ink_;
    PictureFrame frame_;
    int frames_ = 0;         // composed so far
    bool composed_ = false;  // the frame asked for is in frame_
    std::vector<std::pair<int, std::pair<void (*)(void*), void*>>> readable_;
    bool (*idle_step_)(void*) = nullptr;
    void* idle_data_ = nullptr;
};
