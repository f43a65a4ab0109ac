// The frames' X requests, pinned: with a fixed seed every frame sends exactly
// the requests recorded here, in the same order and with the same values.
// Each configuration runs in a child of its own on a server of its own, so
// that the connection is the server's first client and every resource id
// comes out the same from run to run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness/private_xvfb.h"
#include "support/request_stream.h"

#include <X11/Xlib.h>

#include "app/lifecycle.h"

namespace {

constexpr unsigned pinned_seed = 20261218;

// Start-up as main() runs it, with the seed fixed and no animation file.
Program& program = *new Program{};
void start_program(int& argc, char** argv) { start_up(program, argc, argv, {pinned_seed, false, nullptr}); }

RequestStream stream;
int report_fd = -1;

void report_stream() {
    char line[64];
    int n = std::snprintf(line, sizeof line, "%ld %016" PRIx64 "\n", stream.bytes, stream.digest);
    if (write(report_fd, line, static_cast<size_t>(n)) != n) _exit(3);
}

[[noreturn]] void run_child(const std::string& display_name, std::vector<std::string> args, int frames) {
    setenv("DISPLAY", display_name.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>("xprismoire")};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    start_program(argc, argv.data());
    XSync(program.surface.display, False);
    watch_requests(program.surface.display, &stream);
    // -quit ends inside the frame step, through exit_program.
    std::atexit(report_stream);
    for (int i = 0; i < frames; ++i) frame_step(&program);
    std::exit(0);
}

struct Pinned {
    const char* name;
    int width, height;  // the screen
    std::vector<std::string> args;
    int frames;
    long bytes;
    const char* digest;
};

std::string run_pinned(const Pinned& c) {
    PrivateXvfb server = start_private_xvfb(c.width, c.height, 24);
    if (server.name.empty()) return "no server";
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        report_fd = fds[1];
        run_child(server.name, c.args, c.frames);
    }
    close(fds[1]);
    std::string text;
    char buffer[128];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    stop_private_xvfb(server);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + std::to_string(status);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The stacked plans were recorded again when their intermediate stages took
// twelve more copies each, after the nineteen of before, to close the seams.
const Pinned pinned_cases[] = {
    {"defaults", 640, 480, {}, 30, 163276, "2448f556e4b8741c"},
    {"four stages", 640, 480, {"-size", "5"}, 20, 158092, "86698d27f1e44e5d"},
    {"stacked, 19 points last", 1920, 1080, {"-root", "-size", "20"}, 8, 58420, "d8c29da3237c816f"},
    {"stacked, 7 points last", 2560, 1440, {"-root"}, 4, 29076, "1c578aacabd88003"},
    {"root quit", 1024, 768, {"-root", "-quit"}, 1, 7840, "99d16e9ecf1e2aa5"},
    {"element options", 640, 480,
     {"-lines", "200", "-circles", "3", "-line-thickness", "30", "-circle-size", "60", "-speed", "-1000",
      "-change", "40000", "-size", "60"},
     30, 399468, "4568378534a7e0cf"},
};

TEST(Requests, FramesSendThePinnedRequests) {
    for (const Pinned& c : pinned_cases) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%ld %s", c.bytes, c.digest);
        EXPECT_EQ(run_pinned(c), expected) << c.name;
    }
}

}  // namespace
