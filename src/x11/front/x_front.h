// The X front end: the program on an X server through the toolkit. It
// does what the seam asks with its record (x11/front/record), which the
// toolkit's and the X library's callbacks get as their client data, and
// hands the loop its events through the hooks.
#pragma once

#include <deque>
#include <utility>

#include "front/front_end.h"
#include "x11/front/record.h"

class XFront final : public FrontEnd, public XRecord {
public:
    XFront() = default;
    XFront(const XFront&) = delete;
    XFront& operator=(const XFront&) = delete;

    void open(int& argc, char** argv, GivenOptions& given) override;
    std::vector<std::string> compose_words() const override;
    double dpi() const override { return dpi_; }
    void start(const Settings& s, int& argc, char** argv, const LoopHooks& loop_hooks,
               void (*step)(const char* name, void* data), void* step_data) override;
    void elements_made(const Elements& e) override;
    void show_window() override;

    void watch_readable(int fd, void (*ready)(void* data), void* data) override;
    void step_when_idle(bool (*step)(void* data), void* data) override;
    void run() override;

    Visibility visibility() const override;
    bool allows_frame(double now) override;
    double frame_due(double now, double previous_due) override;
    void compose(const Elements& e, int angle, NextCell next) override;
    void show(double started) override;
    bool waits_for_display() const override;
    void finish() override;
    void last_frame(const Elements& e, int angle) override;

    void close_frames() override;
    void after_last_moment() override;
    void release() override;

    void wait_until_shown() override;

    // The step the toolkit's work procedure runs.
    struct IdleStep {
        bool (*step)(void* data) = nullptr;
        void* data = nullptr;
    } idle;

private:
    // A way of showing that failed replaced by the one it names.
    void take_fallback();
    double dpi_ = 0;
    // The descriptors' callbacks, where the toolkit's inputs point: a
    // deque, whose elements stay where they are as it grows.
    std::deque<std::pair<void (*)(void*), void*>> readable_;
};
