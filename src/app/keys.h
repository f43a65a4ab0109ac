// What a key press does, looked up by the key's unshifted symbol: q quits,
// a starts an animation, p moves on to its next picture, d prints the store.
#pragma once

#include <X11/X.h>

#include "app/program.h"

struct KeyAction {
    KeySym keysym;
    void (*action)(Program& p);
};
extern const KeyAction key_actions[];
// The action bound to a symbol, or nullptr.
void (*key_action(KeySym keysym))(Program& p);
// Runs the action bound to the symbol, if any.
void on_program_key(Program& p, KeySym keysym);
