/*
 * Turns a key into a call by scanning a table of handlers, which pass on the parts of Program they
 * need.
 */
#include "app/keys.h"

#include "animation/playback.h"
#include "animation/store.h"
#include "app/ending.h"

static void quit_key(Program& p) { exit_program(p); }
static void start_animation_key(Program& p) {
    start_animation(p.playback, p.store, p.settings.animation_fix, p.clock, p.random);
}
static void next_picture_key(Program& p) { next_picture(p.playback, p.store, p.clock); }
static void dump_animations_key(Program& p) { dump_animations(p.store); }

// The null action, not the '\0' key, ends the scan, so new keys go above that entry.
const KeyAction key_actions[] = {
    {'q', quit_key},
    {'a', start_animation_key},
    {'p', next_picture_key},
    {'d', dump_animations_key},
    {'\0', nullptr},
};

void (*key_action(char key))(Program& p) {
    for (const KeyAction* entry = key_actions; entry->action; ++entry)
        if (entry->key == key) return entry->action;
    return nullptr;
}

// An unbound key yields nullptr and does nothing.
void on_program_key(Program& p, char key) {
    if (auto action = key_action(key)) action(p);
}
