// The frames' X requests, pinned: with a fixed seed every frame sends exactly
// the requests recorded here, in the same order and with the same values.
// Each configuration runs in a child of its own on a server of its own, so
// that the connection is the server's first client and every resource id
// comes out the same from run to run.
//
// The streams are kept in requests/, one file per configuration, named after
// it: the bytes the connection sent from the end of start-up on, as they
// were sent but for the bytes that requests leave meaningless (the second
// byte of some, FillPoly's last two header bytes), which are 0. The table
// below pins each file's length and digest; when a run sends other
// requests, the test tells the first one that differs, and how. After a change meant to alter the requests,
//   XPRISMOIRE_RECORD_REQUESTS=1 ctest --test-dir build -R Requests -V
// writes the files anew from the run instead of comparing, and prints the
// length and digest to put in the table.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness/private_xvfb.h"
#include "support/request_stream.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>

#include "app/lifecycle.h"
#include "x11/front/x_front.h"

namespace {

constexpr unsigned pinned_seed = 20261218;

// Start-up as main() runs it, with the seed fixed and no animation file.
Program* program = nullptr;  // made by start_up
XFront* front = nullptr;     // the X front end it runs on
void start_program(int& argc, char** argv) {
    front = new XFront;
    program = &start_up(*front, argc, argv, {pinned_seed, false, nullptr});
}

RequestStream stream;
int report_fd = -1;

// The whole stream goes to the parent at the exit.
void report_stream() {
    const unsigned char* data = stream.bytes.data();
    size_t left = stream.bytes.size();
    while (left > 0) {
        ssize_t n = write(report_fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(3);
        data += n;
        left -= static_cast<size_t>(n);
    }
}

[[noreturn]] void run_child(const std::string& display_name, std::vector<std::string> args, int frames) {
    setenv("DISPLAY", display_name.c_str(), 1);
    // The stream pinned is the server composer's, frames back to back:
    // every level masked and OR-copied on the server, shown as the window's
    // background.
    args.insert(args.end(), {"-compose", "server", "-novsync"});
    std::vector<char*> argv{const_cast<char*>("xprismoire")};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    start_program(argc, argv.data());
    // The window mapped, as the program's loop sees it before its frames go
    // on: until then a window of its own counts as unseen.
    while (!front->surface.windows.mapped) XtAppProcessEvent(front->surface.connection.app_context, XtIMXEvent);
    XSync(front->surface.connection.display, False);
    watch_requests(front->surface.connection.display, &stream);
    // -quit ends inside the frame step, through exit_program.
    std::atexit(report_stream);
    for (int i = 0; i < frames; ++i) frame_step(program);
    std::exit(0);
}

struct Pinned {
    const char* name;  // also the file's in requests/
    int width, height;  // the screen
    std::vector<std::string> args;
    int frames;
    long bytes;
    const char* digest;
};

void PrintTo(const Pinned& c, std::ostream* os) { *os << c.name; }

struct Sent {
    std::string failure;  // empty when the child ran to its end
    std::vector<unsigned char> bytes;
};

Sent run_pinned(const Pinned& c) {
    PrivateXvfb server = start_private_xvfb(c.width, c.height, 24);
    if (server.name.empty()) return {"no server", {}};
    int fds[2];
    if (pipe(fds) != 0) return {"no pipe", {}};
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        report_fd = fds[1];
        run_child(server.name, c.args, c.frames);
    }
    close(fds[1]);
    Sent sent;
    unsigned char buffer[65536];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        sent.bytes.insert(sent.bytes.end(), buffer, buffer + n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    fail_if_killed(stop_private_xvfb(server));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) sent.failure = "child failed: " + std::to_string(status);
    return sent;
}

// The stacked plans were recorded again when their intermediate stages took
// twelve more copies each, after the nineteen of before, to close the seams.
const Pinned pinned_cases[] = {
    {"defaults", 640, 480, {}, 30, 163276, "b6e16065c3da4838"},
    {"four_stages", 640, 480, {"-size", "5"}, 20, 158092, "08c207e207414173"},
    {"stacked_19_points_last", 1920, 1080, {"-root", "-size", "20"}, 8, 58420, "5342f1c31bd4568d"},
    {"stacked_7_points_last", 2560, 1440, {"-root"}, 4, 29076, "2229b4e68feb6a67"},
    {"root_quit", 1024, 768, {"-root", "-quit"}, 1, 7840, "99d16e9ecf1e2aa5"},
    {"element_options", 640, 480,
     {"-lines", "200", "-circles", "3", "-line-thickness", "30", "-circle-size", "60", "-speed", "-1000",
      "-change", "40000", "-size", "60"},
     30, 399468, "3d6f744656f3f1aa"},
};

// ------------------------------------------------------------ the recording

std::string recorded_path(const Pinned& c) {
    return XPRISMOIRE_SOURCE_DIR "/tests/app/requests/" + std::string(c.name) + ".bin";
}

bool recording() {
    const char* value = std::getenv("XPRISMOIRE_RECORD_REQUESTS");
    return value && std::string(value) == "1";
}

std::optional<std::vector<unsigned char>> read_recorded(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

bool write_recorded(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

std::string figures(long bytes, const std::string& digest) {
    return std::to_string(bytes) + " bytes, digest " + digest;
}

std::string figures(const std::vector<unsigned char>& bytes) {
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016" PRIx64, stream_digest(bytes));
    return figures(static_cast<long>(bytes.size()), digest);
}

// ------------------------------------------------------- telling the difference

// At most this many bytes of a request are shown, in 4-byte words, from a
// little before the first difference.
constexpr long shown_bytes = 64;

std::string hex(const unsigned char* request, long length, long from) {
    std::string text;
    long to = std::min(length, from + shown_bytes);
    if (from > 0) text += "from byte " + std::to_string(from) + ": ... ";
    char digits[3];
    for (long i = from; i < to; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", request[i]);
        text += digits;
        if (i + 1 < to && (i + 1) % 4 == 0) text += ' ';
    }
    if (to < length) text += " ...";
    return text;
}

struct Request {
    const unsigned char* bytes = nullptr;
    long length = 0;  // 0: none, the stream has ended
};

std::vector<Request> requests_of(const std::vector<unsigned char>& bytes) {
    std::vector<Request> requests;
    for (RequestSpan span : split_requests(bytes)) requests.push_back({bytes.data() + span.offset, span.length});
    return requests;
}

bool same(Request a, Request b) {
    return a.length == b.length && std::equal(a.bytes, a.bytes + a.length, b.bytes);
}

// The length a request's header gives, or 0 when the header is cut off.
long declared_length(Request r) {
    if (r.length < 4) return 0;
    long length = 4L * (r.bytes[2] | r.bytes[3] << 8);
    if (length > 0) return length;
    if (r.length < 8) return 0;
    return 4L * (r.bytes[4] | r.bytes[5] << 8 | r.bytes[6] << 16 | long(r.bytes[7]) << 24);
}

std::string told(const char* side, Request r, long from) {
    if (r.length == 0) return std::string(side) + "nothing: the stream has ended\n";
    std::string length = std::to_string(r.length) + " bytes";
    if (declared_length(r) != r.length)
        length += " (the stream ends in it; its header says " + std::to_string(declared_length(r)) + ")";
    return side + request_name(r.bytes, r.length) + ", " + length + ": " + hex(r.bytes, r.length, from) + "\n";
}

// Which request differs first, and how; the requests of each kind, where
// their numbers differ; how many more differ at the same places.
std::string first_difference(const std::string& name, const std::vector<unsigned char>& recorded,
                             const std::vector<unsigned char>& sent) {
    std::vector<Request> was = requests_of(recorded), is = requests_of(sent);
    size_t index = 0;
    long offset = 0;
    while (index < was.size() && index < is.size() && same(was[index], is[index])) offset += was[index++].length;
    Request a = index < was.size() ? was[index] : Request{};
    Request b = index < is.size() ? is[index] : Request{};
    long byte = 0;
    while (byte < a.length && byte < b.length && a.bytes[byte] == b.bytes[byte]) ++byte;
    // The same bytes of both, so that the words line up.
    long from = std::max(0L, std::min(byte / 4 * 4 - 8, std::max(a.length, b.length) - shown_bytes));

    std::string text = name + ": request " + std::to_string(index) + " differs, at byte " + std::to_string(offset) +
                       " of the stream (" + std::to_string(was.size()) + " requests recorded, " +
                       std::to_string(is.size()) + " sent)\n";
    text += told("  recorded: ", a, from);
    text += told("  sent:     ", b, from);
    if (byte < a.length && byte < b.length)
        text += "  first difference at byte " + std::to_string(byte) + " of the request\n";
    else if (a.length > 0 && b.length > 0)
        text += "  the same up to byte " + std::to_string(byte) + ", where the " +
                (a.length < b.length ? "recorded" : "sent") + " one ends\n";

    std::map<std::string, std::pair<long, long>> kinds;
    for (Request r : was) ++kinds[request_name(r.bytes, std::min(r.length, 1L))].first;
    for (Request r : is) ++kinds[request_name(r.bytes, std::min(r.length, 1L))].second;
    for (const auto& [kind, counts] : kinds)
        if (counts.first != counts.second)
            text += "  " + kind + ": " + std::to_string(counts.first) + " recorded, " + std::to_string(counts.second) +
                    " sent\n";
    long more = 0;
    for (size_t i = index + 1; i < std::min(was.size(), is.size()); ++i) more += !same(was[i], is[i]);
    text += "  after it, " + std::to_string(more) + " more differ at the same places";
    return text;
}

// ------------------------------------------------------------------ the test

class Requests : public testing::TestWithParam<Pinned> {};

TEST_P(Requests, FramesSendThePinnedRequests) {
    const Pinned& c = GetParam();
    const std::string path = recorded_path(c);
    Sent sent = run_pinned(c);
    ASSERT_EQ(sent.failure, "") << c.name;
    if (recording()) {
        ASSERT_TRUE(write_recorded(path, sent.bytes)) << path;
        std::printf("[ recorded ] %s: %s\n", path.c_str(), figures(sent.bytes).c_str());
        GTEST_SKIP() << "recorded, not compared";
    }
    const std::string pinned = figures(c.bytes, c.digest);
    std::optional<std::vector<unsigned char>> recorded = read_recorded(path);
    if (!recorded) {
        ADD_FAILURE() << "no recorded stream at " << path << "; XPRISMOIRE_RECORD_REQUESTS=1 records it";
    } else {
        EXPECT_EQ(figures(*recorded), pinned) << path << " is not the stream pinned here";
        if (sent.bytes != *recorded) ADD_FAILURE() << first_difference(c.name, *recorded, sent.bytes);
    }
    EXPECT_EQ(figures(sent.bytes), pinned) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Pinned, Requests, testing::ValuesIn(pinned_cases),
                         [](const auto& run) { return std::string(run.param.name); });

}  // namespace
