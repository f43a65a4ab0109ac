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

#include "app/lifecycle.h"
#include "bench.h"
#include "app/program.h"
#include "x11/front/x_front.h"

namespace {

// The one program this process starts, never destroyed.
Program* program = nullptr;  // made by start_up
FILE* step_out = nullptr;
double step_started = 0;
unsigned long step_requests = 0;

// Each step's time and requests, as start_up reaches the end of it; the
// data is the front end, whose connection is open from its second step.
void time_step(const char* name, void* front) {
    Display* display = static_cast<XFront*>(front)->surface.connection.display;
    double now = wall_seconds();
    unsigned long sent = display ? NextRequest(display) : 0;
    std::fprintf(step_out, "%s %.9g\n", name, now - step_started);
    std::fprintf(step_out, "%s_requests %lu\n", name, sent - step_requests);
    step_requests = sent;
    step_started = now;
}

}  // namespace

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
    step_out = out;
    step_started = wall_seconds();
    XFront& front = *new XFront;
    program = &start_up(front, program_argc, program_argv.data(),
                        {seed_from_clock(), true, time_step, nullptr, &front});
    // The main loop's first idle moment: the first frame, and until the
    // server has shown it.
    frame_step(program);
    XSync(front.surface.connection.display, False);
    time_step("first_frame", &front);
    std::fprintf(out, "done 1\n");
    std::fclose(out);
    return 0;
}
