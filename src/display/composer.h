// Who composes the tiling of a frame, behind one small table of operations:
// `prescribed` masks and copies the level pixmaps on the server; `client`
// reads the drawn cell back, tiles it in the program's memory and puts the
// frame on the window from memory shared with the server (MIT-SHM); `ring`
// gives the server the prescribed frame's work in a cheaper form, plain
// copies where a single copy reaches a pixel and OR only along the cells'
// borders, for displays that share no memory. One composer is chosen once
// the plan is made and stays for the run; the frame step, the exposure and
// resize handlers and the way out call it and nothing else.
#pragma once

#include "display/levels.h"
#include "display/surface.h"
#include "elements/elements.h"

struct Composer {
    const char* name;  // the word of -compose
    // After the plan is made. False when this way cannot work on this
    // display; it then holds nothing.
    bool (*open)(const Surface& sf, Tiling& t);
    // One frame composed and, flushed, on its way to the screen; a composer
    // may keep it until the next frame's call or finish, so that the server
    // shows one frame while the program composes the next.
    void (*compose)(const Surface& sf, const Tiling& t, const Elements& e, int angle);
    // The frame composed last on its way to the screen, before frames pause.
    void (*finish)(const Surface& sf, const Tiling& t);
    // The last frame shown again, as after an exposure.
    void (*show)(const Surface& sf, const Tiling& t);
    // After rebuild_tiling: the composer's own buffers for the new plan.
    void (*rebuild)(const Surface& sf, Tiling& t);
    // Every ending: the last frame is shown, all is released, and the frame
    // stays in the last level's pixmap, which is left as the window's
    // background.
    void (*close)(const Surface& sf, const Tiling& t);
};

// finish for the composers that show every frame in its own call.
void shown_at_once(const Surface& sf, const Tiling& t);

extern const Composer prescribed_composer;
extern const Composer client_composer;
extern const Composer ring_composer;

// Whether the display has MIT-SHM (whether it can attach the program's
// segments is found out by attaching them), and whether it runs on this
// machine.
bool shares_memory(Display* display);
bool local_connection(Display* display);

// Opens the composer that the word of -compose asks for. `auto` takes the
// client composer on a local display that shares memory, else the ring
// composer; a composer asked for by name that cannot work here is
// replaced by the prescribed one, with one line on standard error.
void choose_composer(const Surface& sf, Tiling& t, const char* word);
// The composer in use: the prescribed one until choose_composer.
const Composer& active_composer();
