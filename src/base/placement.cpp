/*
 * Pure tests on the caller's flags: nothing is remembered between calls, nothing drawn.
 */
#include "base/placement.h"

bool follows_compositor(bool root, bool quit, bool embedded) { return root && !quit && !embedded; }

bool desktop_instead_of_root(bool root, bool quit, bool embedded, bool compositor) {
    return compositor && follows_compositor(root, quit, embedded);
}
