// What a key press does, looked up by the key's unshifted character: q
// quits, a starts an animation, p moves on to its next picture, d prints
// the store.
#pragma once

#include "app/program.h"

struct KeyAction {
    char key;
    void (*action)(Program& p);
};
extern const KeyAction key_actions[];
// The action bound to a key, or nullptr.
void (*key_action(char key))(Program& p);
// Runs the action bound to the key, if any.
void on_program_key(Program& p, char key);
