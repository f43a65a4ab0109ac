// A Present that never completes a frame, as a broken driver's, or never
// tells a pixmap presented idle again, so that composing into it would
// change what the server may still read: the program reaches the server
// through a relay of the test's that passes everything on but those events
// of Present. Within seconds the program says so and its frames go on, on
// its own timer.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/xvfb.h"

#include <X11/extensions/Xpresent.h>

namespace {

// One client's connection relayed: what the server sends is cut into its
// messages (the set-up reply, then replies, errors and events), and those
// of Present's events (generic events of its major opcode) held back are
// left out.
struct Relayed {
    int client = -1, server = -1;
    std::vector<unsigned char> from_server;
    bool set_up = false;

    void end() {
        if (client >= 0) close(client);
        if (server >= 0) close(server);
        client = server = -1;
    }

    static std::uint32_t word(const unsigned char* b) { return b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t(b[3]) << 24; }
    std::size_t next_message_size() const {
        const unsigned char* b = from_server.data();
        if (!set_up) return from_server.size() < 8 ? 0 : 8 + 4 * std::size_t(b[6] | b[7] << 8);
        if (from_server.size() < 32) return 0;
        int type = b[0] & 0x7f;
        return type == 1 || type == GenericEvent ? 32 + 4 * std::size_t(word(b + 4)) : 32;
    }
    void pass_on_from_server(int present_opcode, int held_back) {
        for (std::size_t size; (size = next_message_size()) != 0 && size <= from_server.size();) {
            const unsigned char* b = from_server.data();
            bool held = set_up && (b[0] & 0x7f) == GenericEvent && b[1] == present_opcode &&
                        (b[8] | b[9] << 8) == held_back;
            if (!held && write(client, b, size) != static_cast<ssize_t>(size)) return;
            set_up = true;
            from_server.erase(from_server.begin(), from_server.begin() + static_cast<long>(size));
        }
    }
};

// The relay: a display over TCP on the loopback (the first port of
// 6100..6199 free), each connection to it taken to the server's socket.
class PresentEventsHeldBack {
public:
    PresentEventsHeldBack(const std::string& server_name, int present_opcode, int event_type)
        : socket_path_("/tmp/.X11-unix/X" + server_name.substr(1)), opcode_(present_opcode), held_back_(event_type) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        for (int n = 100; n < 200 && name_.empty(); ++n) {
            sockaddr_in at{};
            at.sin_family = AF_INET;
            at.sin_port = htons(static_cast<std::uint16_t>(6000 + n));
            at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && listen(listener_, 4) == 0)
                name_ = "127.0.0.1:" + std::to_string(n);
        }
        relay_ = std::thread([this] { relay(); });
    }
    ~PresentEventsHeldBack() {
        done_ = true;
        relay_.join();
        for (Relayed& r : connections_) r.end();
        close(listener_);
    }
    const std::string& name() const { return name_; }

private:
    void accept_one() {
        Relayed r;
        r.client = accept(listener_, nullptr, nullptr);
        r.server = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        std::strncpy(at.sun_path, socket_path_.c_str(), sizeof at.sun_path - 1);
        if (connect(r.server, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) ADD_FAILURE() << "no server socket";
        connections_.push_back(std::move(r));
    }
    void relay() {
        unsigned char buffer[65536];
        while (!done_) {
            std::vector<pollfd> fds = {{listener_, POLLIN, 0}};
            for (const Relayed& r : connections_) {
                fds.push_back({r.client, POLLIN, 0});
                fds.push_back({r.server, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), 50) <= 0) continue;
            if (fds[0].revents & POLLIN) accept_one();
            for (std::size_t k = 0; k + 1 < fds.size() && k / 2 < connections_.size(); k += 2) {
                Relayed& r = connections_[k / 2];
                ssize_t n = 0;
                bool open = true;
                if (fds[k + 1].revents & (POLLIN | POLLHUP)) {
                    n = read(r.client, buffer, sizeof buffer);
                    open = n > 0 && write(r.server, buffer, static_cast<std::size_t>(n)) == n;
                }
                if (open && (fds[k + 2].revents & (POLLIN | POLLHUP))) {
                    n = read(r.server, buffer, sizeof buffer);
                    open = n > 0;
                    if (open) r.from_server.insert(r.from_server.end(), buffer, buffer + n);
                    r.pass_on_from_server(opcode_, held_back_);
                }
                // Either side gone: the other is ended too.
                if (!open) r.end();
            }
        }
    }
    std::string socket_path_, name_;
    int opcode_, held_back_, listener_ = -1;
    std::vector<Relayed> connections_;
    std::atomic<bool> done_{false};
    std::thread relay_;
};

}  // namespace

TEST(Present, AServerThatNeverCompletesAFrameOrFreesAPixmapIsLeftForTheTimer) {
    struct Case {
        const char* what;
        int held_back;
    };
    const Case cases[] = {
        {"no frame completed", PresentCompleteNotify},
        {"no pixmap told idle", PresentIdleNotify},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XvfbServer server(640, 480);
        Display* dpy = server.connection();
        int opcode = 0, event_base = 0, error_base = 0;
        ASSERT_TRUE(XQueryExtension(dpy, "Present", &opcode, &event_base, &error_base));
        PresentEventsHeldBack relay(server.name(), opcode, c.held_back);
        ASSERT_FALSE(relay.name().empty()) << "no port free for the relay";
        ProgramRun program(relay.name(), {"-geometry", "300x200+0+0", "-compose", "server", "-vsync"});
        const std::string said =
            "xprismoire: the server did not show a frame presented two seconds ago; frames follow";
        EXPECT_TRUE(wait_until([&] { return program.err_so_far().find(said) != std::string::npos; }, 15))
            << program.err_so_far();
        Window canvas = wait_for_canvas(dpy, 30);
        ASSERT_NE(canvas, None);
        DamageCounter frames(dpy, canvas);
        EXPECT_TRUE(wait_for_frames(frames, 20)) << "the frames go on";
        program.signal(SIGINT);
        EXPECT_EQ(program.wait(10).status, 0);
    }
}
