// The program as main runs it, but with a clock whose local time is never
// in the minutes :00 and :30: no animation starts by itself, whatever the
// hour, so that the tests of what the keys start see only the keys' doing.
#include "app/lifecycle.h"
#include "app/program.h"
#include "x11/front/x_front.h"

static int calm_minute(std::int64_t) { return 15; }

int main(int argc, char** argv) {
    const Clock calm = {system_clock.now, calm_minute};
    Program& program = start_up(*new XFront, argc, argv, {seed_from_clock(), true, nullptr, &calm});
    run_frames(program);
}
