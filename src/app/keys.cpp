#include "app/keys.h"

#include <X11/keysym.h>

#include "animation/playback.h"
#include "animation/store.h"
#include "app/lifecycle.h"
#include "base/settings.h"

static void start_animation_key() { start_animation(playback, store, settings.animation_fix, system_clock); }
static void next_picture_key() { next_picture(playback, store, system_clock); }
static void dump_animations_key() { dump_animations(store); }

const KeyAction key_actions[] = {
    {XK_q, exit_program},
    {XK_a, start_animation_key},
    {XK_p, next_picture_key},
    {XK_d, dump_animations_key},
    {NoSymbol, nullptr},
};

void (*key_action(KeySym keysym))() {
    for (const KeyAction* entry = key_actions; entry->action; ++entry)
        if (entry->keysym == keysym) return entry->action;
    return nullptr;
}

void on_program_key(KeySym keysym) {
    if (auto action = key_action(keysym)) action();
}
