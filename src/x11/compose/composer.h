// Who composes the tiling of a frame: one interface, and a table of the
// composers by the word of -compose. The table is the one source of the
// words, of what each does (for the help and the man page), of the choice
// and of the benchmark's lists; a composer is one row and its file. Each
// composer keeps its own buffers in its own record. One composer is chosen
// once the plan is made and stays for the run; the frame step, the
// exposure and resize actions and the way out call it and nothing else.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "x11/windows/surface.h"
#include "x11/compose/tiling.h"
#include "elements/elements.h"

class Composer {
public:
    virtual ~Composer() = default;
    // After the plan is made. False when this way cannot work on this
    // display; it then holds nothing.
    virtual bool open(const Surface& sf, Tiling& t) = 0;
    // One frame composed, into the pixmap that frame_pixmap names; it is
    // not on the screen yet.
    virtual void compose(const Surface& sf, const Tiling& t, const Elements& e, int angle) = 0;
    // The pixmap that holds the newest frame composed (the one presented
    // or shown last where none is newer), where the readout is drawn and
    // which Present shows; None where the frame is only in the program's
    // memory.
    virtual Pixmap frame_pixmap(const Surface& sf, const Tiling& t) = 0;
    // Without Present: the frame composed on its way to the screen, flushed.
    // A composer may keep it until the next frame's call or finish, so that
    // the server shows one frame while the program composes the next.
    virtual void show_composed(const Surface& sf, const Tiling& t) = 0;
    // The newest frame was taken from frame_pixmap for the screen
    // (presented, or gathered into the window's frame of several
    // pictures): the composer's own buffers behind it may be used again.
    virtual void frame_taken() {}
    // The frame composed last on its way to the screen, before frames
    // pause; nothing for the composers that show every frame in its call.
    virtual void finish(const Surface&, const Tiling&) {}
    // The last frame shown again, as after an exposure.
    virtual void show(const Surface& sf, const Tiling& t);
    // After rebuild_tiling: the composer's own buffers for the new plan.
    virtual void rebuild(const Surface&, Tiling&) {}
    // Every ending: the last frame is shown, all is released, and the frame
    // stays in the last level's pixmap, which is left as the window's
    // background.
    virtual void close(const Surface&, const Tiling&) {}
    // The pixmap that holds the last frame once closed: the one a
    // wallpaper is made of.
    virtual Pixmap kept_frame(const Tiling& t) const { return t.levels.back().pixmap; }
    // Whether each frame's compose waits for a reply that shows the server
    // has done every earlier request, so the program cannot run ahead of it
    // and the frame step need not wait for the server itself; then how long
    // the last frame waited for it, for the readout.
    virtual bool bounds_run_ahead() const { return false; }
    virtual double server_wait() const { return 0; }
    // For the tests and the benchmark: how many of the program's threads
    // share a frame (0 where the server does the work), and the memory of
    // the composer's own buffers.
    virtual int threads() const { return 0; }
    virtual double buffer_bytes() const { return 0; }
    // Why the composer could not open, or lost its buffers in a rebuild
    // and composes no more, where the reason is its own memory rather than
    // the display's: then another composer should take over. Empty else.
    virtual std::string why_not() const { return {}; }

    // Frames back to back: once a frame's cell is in hand, `advance` takes
    // the picture to the next frame (the elements moved, the picture
    // turned) and returns its angle, so that a composer may have the server
    // draw the next cell while it composes this frame. Unset (null), each
    // frame's cell is drawn in its own call.
    struct NextFrame {
        int (*advance)(void* data) = nullptr;
        void* data = nullptr;
        // Frames that wait for their moment: the next cell once this frame
        // is on its way, so that it is not held up behind it.
        bool after_frame = false;
    };
    virtual void draw_ahead(NextFrame) {}
    // With Present: the pixmaps the server still reads, which the next
    // frame must not be composed in.
    virtual void keep_clear_of(const std::vector<Pixmap>&) {}

    const char* word = nullptr;  // of -compose, set when chosen
    // Shows its frames on the window itself; false where the frame is one
    // monitor's picture, gathered with the others' into the window's frame:
    // then it never touches the window.
    bool on_window = true;
};

// What a composer is made for: frames with time to spare (frames_paced)
// take fewer threads.
struct ComposerSetup {
    bool frames_paced = false;
};

struct ComposerRow {
    const char* word;  // of -compose; nullptr ends the table
    const char* what;  // what it does, for the help and the man page
    // Makes the composer; nullptr for `auto`, which picks one of the rows
    // that it tries.
    std::unique_ptr<Composer> (*make)(const ComposerSetup& setup);
    bool tried_by_auto;  // in the table's order
    bool local_only;     // auto tries it only where the server runs on this machine
    const char* unusable;  // why, when it was asked for by name and cannot work here
    const char* stand_in;  // the word of the row that takes over then; nullptr: none is needed
};
extern const ComposerRow composer_table[];

// Every word -compose takes, in the table's order.
std::vector<std::string> composer_words();
// The composers that compose (every row but auto), for the benchmark.
std::vector<std::string> composing_words();

// Whether the display has MIT-SHM (whether it can attach the program's
// segments is found out by attaching them).
bool shares_memory(Display* display);

// Opens the composer that the word asks for. `auto` takes the first row it
// tries that opens, with one line on standard error for each row it passes
// over; a composer asked for by name that cannot work here is replaced by
// its stand-in (and that one by its own), with one line on standard error.
std::unique_ptr<Composer> choose_composer(const Surface& sf, Tiling& t, const std::string& word,
                                          const ComposerSetup& setup);
// After a rebuild: where the composer lost its buffers (why_not), its
// stand-in, opened on the rebuilt tiling, with one line on standard error;
// else the composer as it is.
std::unique_ptr<Composer> keep_composing(std::unique_ptr<Composer> composer, const Surface& sf, Tiling& t,
                                         const ComposerSetup& setup);
