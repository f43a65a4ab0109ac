// The one seam between the program and the display it runs on. A front end
// owns the connection, the windows, the composing of a frame's pixels and
// the ways of showing it; the program (src/app) owns the frame loop, the
// elements and their motion, the animations, the keys and the way out. The
// program drives a front end through FrontEnd alone, and hears from it
// through the LoopHooks it hands over. Values only: nothing here names a
// display's types.
#pragma once

#include <string>
#include <vector>

#include "base/settings.h"
#include "elements/elements.h"

// What a front end tells the loop, each call handed `loop`.
struct LoopHooks {
    void* loop = nullptr;
    // Something changed that may let the next frame start: the window seen
    // again, a frame shown, a pixmap free again, another window drawn in.
    void (*frames_wanted)(void* loop) = nullptr;
    // A key pressed, as its unshifted character; keys with none are not
    // handed on.
    void (*key)(void* loop, char key) = nullptr;
    // The window manager's (or the desktop's) close request.
    void (*close)(void* loop) = nullptr;
    // Should nothing else come first, the loop is brought back at this
    // moment of the monotonic clock.
    void (*wake_at)(void* loop, double due) = nullptr;
};

// Once a frame's cell is in hand, a composer may have the next cell drawn
// while it composes: `advance` takes the picture to the next frame (the
// elements moved, the picture turned) and returns its angle. Unset, each
// frame's cell is drawn in its own call.
struct NextCell {
    int (*advance)(void* data) = nullptr;
    void* data = nullptr;
};

// Whether anyone can see the frames: the root is always seen.
struct Visibility {
    bool root = false;
    bool mapped = true;
    bool fully_obscured = false;
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Start-up, in this order. The display opened with the command line
    // (a front end may take words of its own from it), and its own store
    // of settings merged under what the command line gave.
    virtual void open(int& argc, char** argv, GivenOptions& given) = 0;
    // What -compose takes here, and the desktop's dots per inch, for the
    // defaults in pixels.
    virtual std::vector<std::string> compose_words() const = 0;
    virtual double dpi() const = 0;
    // The settings settled: the windows, the plan and the way of showing.
    // `step` is called with each part's name as it is done, for the
    // benchmark's timings (may be null).
    virtual void start(const Settings& s, int& argc, char** argv, const LoopHooks& loop_hooks,
                       void (*step)(const char* name, void* data), void* step_data) = 0;
    // The elements made: whatever drawing them needs.
    virtual void elements_made(const Elements& e) = 0;
    // The window on the screen, its events handled from now on.
    virtual void show_window() = 0;

    // The loop's machinery. `ready` is called whenever the descriptor can
    // be read; `step` once no event waits, and again as long as it returns
    // false; run() hands over to the front end's loop, which returns only
    // should it have nothing left to wait for.
    virtual void watch_readable(int fd, void (*ready)(void* data), void* data) = 0;
    virtual void step_when_idle(bool (*step)(void* data), void* data) = 0;
    virtual void run() = 0;

    // The frames. The loop asks, in this order, whether a frame may start
    // now and when it is due (`previous_due`: when the last one was, -1
    // before the first), then composes and shows it.
    virtual Visibility visibility() const = 0;
    virtual bool allows_frame(double now) = 0;
    virtual double frame_due(double now, double previous_due) = 0;
    virtual void compose(const Elements& e, int angle, NextCell next) = 0;
    // The frame composed (begun at `started`) on its way to the window.
    virtual void show(double started) = 0;
    // Whether the next frame waits for the display's word that this one
    // was shown, which then brings the loop back.
    virtual bool waits_for_display() const = 0;
    // Frames pause: the frame composed last on its way to the screen.
    virtual void finish() = 0;
    // An ending signal: one last frame as things stand, on the window at
    // once.
    virtual void last_frame(const Elements& e, int angle) = 0;

    // The way out, in this order: the last frame left on the window, kept
    // (as the wallpaper, where the run leaves one) and seen for a moment;
    // then what is left tidied; then everything released.
    virtual void close_frames() = 0;
    virtual void after_last_moment() = 0;
    virtual void release() = 0;

    // The tests' and the benchmark's way to see a frame through.
    virtual void wait_until_shown() = 0;
};
