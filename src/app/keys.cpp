/*
 * One table pairs key symbols with functions: on_program_key finds the row through key_action and
 * calls its function with the Program, so a symbol without a row does nothing.
 */
#include "app/keys.h"

#include <X11/keysym.h>

#include "animation/playback.h"
#include "animation/store.h"
#include "app/ending.h"

static void quit_key(Program& p) { exit_program(p); }
static void start_animation_key(Program& p) {
    start_animation(p.playback, p.store, p.settings.animation_fix, p.clock, p.random);
}
static void next_picture_key(Program& p) { next_picture(p.playback, p.store, p.clock); }
static void dump_animations_key(Program& p) { dump_animations(p.store); }

const KeyAction key_actions[] = {
    {XK_q, quit_key},
    {XK_a, start_animation_key},
    {XK_p, next_picture_key},
    {XK_d, dump_animations_key},
    {NoSymbol, nullptr},
};

void (*key_action(KeySym keysym))(Program& p) {
    // The walk stops at the null action, not at NoSymbol, so that row must stay last.
    for (const KeyAction* entry = key_actions; entry->action; ++entry)
        if (entry->keysym == keysym) return entry->action;
    return nullptr;
}

void on_program_key(Program& p, KeySym keysym) {
    if (auto action = key_action(keysym)) action(p);
}
