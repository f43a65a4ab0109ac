// Where the start-up time goes: main()'s steps, called in its order and
// timed one by one, then the first frame. The exec itself is timed from the
// moment the driver started this process (BENCH_EXEC_TIME, its clock).
#include <X11/Intrinsic.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "animation/playback.h"
#include "animation/store.h"
#include "app/lifecycle.h"
#include "app/settings.h"
#include "bench.h"
#include "display/display.h"
#include "display/events.h"
#include "display/wm.h"
#include "elements/elements.h"
#include "geometry/tiling.h"

int run_startup_process(int argc, char** argv) {
    double entered = wall_seconds();
    const char* exec_time = std::getenv("BENCH_EXEC_TIME");
    FILE* out = fdopen(3, "w");
    if (!out) return 1;
    // Where the installed program finds its animation file.
    if (chdir(XPRISMOIRE_SOURCE_DIR "/data") != 0) return 1;
    // The words live as long as the process: the settings keep pointers
    // into them, and the option parser takes words out of the list.
    static std::vector<std::string> words;
    words.assign({"xprismoire"});
    words.insert(words.end(), argv, argv + argc);
    std::vector<char*> program_argv;
    for (std::string& word : words) program_argv.push_back(word.data());
    program_argv.push_back(nullptr);
    int program_argc = int(program_argv.size()) - 1;

    if (exec_time) std::fprintf(out, "exec %.9g\n", entered - std::atof(exec_time));
    double t = wall_seconds();
    unsigned long requests = 0;
    auto step = [&](const char* name) {
        double now = wall_seconds();
        unsigned long sent = display ? NextRequest(display) : 0;
        std::fprintf(out, "%s %.9g\n", name, now - t);
        std::fprintf(out, "%s_requests %lu\n", name, sent - requests);
        requests = sent;
        t = now;
    };
    set_defaults();
    parse_options(program_argc, program_argv.data());
    check_settings();
    step("settings");
    open_display(program_argc, program_argv.data());
    step("open_display");
    create_gcs();
    step("create_gcs");
    plan_tiling();
    step("plan_tiling");
    create_elements();
    step("create_elements");
    load_animations();
    check_animation_fix();
    step("load_animations");
    add_event_handlers();
    set_wm_properties();
    step("handlers_and_wm");
    // The main loop's first idle moment: the first frame, and until the
    // server has shown it.
    frame_step(nullptr);
    XSync(display, False);
    step("first_frame");
    std::fprintf(out, "done 1\n");
    std::fclose(out);
    return 0;
}
