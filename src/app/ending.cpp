#include "app/ending.h"

#include <unistd.h>

#include <cstdlib>

#include "base/deadline.h"

void exit_program(Program& p) {
    start_ending_deadline();
    p.front.close_frames();
    // The last frame stays on the screen for a moment.
    sleep(1);
    p.front.after_last_moment();
    p.front.release();
    free_elements(p.elements);
    free_animations(p.store);
    std::exit(0);
}
