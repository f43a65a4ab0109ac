/*
 * Shuts a run down under a deadline armed first, before any step that could stall.
 */
#include "app/ending.h"

#include <cstdlib>

#include "base/deadline.h"

void exit_program(Program& p) {
    start_ending_deadline();
    p.front.close_frames();
    p.front.after_last_moment();
    p.front.release();
    free_elements(p.elements);
    free_animations(p.store);
    std::exit(0);
}
