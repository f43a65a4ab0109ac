// The client composer: the server still draws the cell (level 0), which is
// read back through shared memory; the mask and the copies of every stage
// run in the program's memory (geometry/pooled_raster, which matches the
// server pixel for pixel), and the frame is put on the window from shared
// memory in one request. A large window then costs the server one plain
// copy of the frame instead of hundreds of OR-copies.
//
// Without Present, frames are pipelined: a frame is put on the screen once
// the next frame's cell has been read back, so the server copies one frame
// while the program composes the next in the other buffer. At most two
// frames are in flight, and a buffer is written only after a reply has
// shown that the server is done with it. When frames pause, and at the end,
// the frame is put at once; at the end it also goes into the last level's
// pixmap, which becomes the window's background as with the other
// composers. With Present each frame is presented as soon as it is
// composed, and the next is composed in the other buffer once the server
// has said that it is idle.
//
// Where the server has shared pixmaps, each frame buffer is also a pixmap
// on its segment: the frame is copied to the window (or presented) from it,
// and the readout is drawn into it. Elsewhere a frame that must be a pixmap
// is put into the last level's first. Never a shared pixmap as the window's
// background: a window that outlives the program (the root, a screensaver's
// window) would keep such a pixmap, and its segment, as long as the server
// runs if the program were killed.
//
// Where the server has MIT-SHM 1.2, the shared memory is an anonymous file
// handed to the server by descriptor: nothing system-wide exists that could
// outlive the program, and no other process can attach it. Elsewhere a
// System V segment is marked for removal as soon as both sides have
// attached, with the ending signals held back until then, so that the
// system frees it however the program ends. Both are detached on every
// rebuild and ending.
//
// The copies and pixel conversions of a large frame are shared by rows
// between a few threads (base/worker_pool); they touch only the program's
// buffers and the segments' memory, never the connection, which stays the
// main thread's. The pool is made with the buffers and joined with them, on
// every rebuild and in close(); should the process end through std::exit
// without close(), as on a lost connection, its threads are idle, waiting
// for a run that never comes (a run returns only once every part is done),
// and end with the process.
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <xcb/shm.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/memory.h"
#include "base/pacing.h"
#include "base/worker_pool.h"
#include "display/composer.h"
#include "display/frame.h"
#include "display/pixel_formats.h"
#include "geometry/pooled_raster.h"

namespace {

struct SharedImage {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    Pixmap pixmap = None;  // on the same segment, where the server has shared pixmaps
    bool by_descriptor = false;  // a mapped file, unmapped at the end; else a System V segment
    std::size_t bytes = 0;
};

// Two frames: while the server puts one on the screen, the next is
// composed in the other.
constexpr int frame_buffers_number = 2;

struct ClientFrames {
    bool open = false;
    SharedImage cell;                          // level 0, read back from its pixmap
    SharedImage next_cell;                     // the next frame's, drawn ahead
    SharedImage frames[frame_buffers_number];  // whole frames, put on the window
    int pending = -1;  // composed and not yet put, or -1
    int shown = -1;    // put last, or -1
    int in_last_level = -1;  // the frame put into the last level's pixmap to be one, or -1
    GC put_gc = None;
    PooledLevels levels;
    bool frames_in_place = false;  // the last level is composed in a frame's shared memory
    FrameLayout layout;
    std::unique_ptr<WorkerPool> pool;
    bool paced = false;  // frames with time to spare: one thread, rows streamed where they do not stay cached
    std::string why_not;  // why the buffers could not be had, when they could not
};

// Whether the server refused to attach: the X error handler that notes it
// is called with nothing of the program's but the display, so it is kept
// at file scope.
bool attach_failed = false;
int note_attach_failure(Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
}

// The server attaches under a trap: a server on another machine, or one
// that may not reach the segment, refuses with an error instead of ending
// the program.
bool attach_on_server(Display* d, XShmSegmentInfo& info) {
    XSync(d, False);
    attach_failed = false;
    XErrorHandler previous = XSetErrorHandler(note_attach_failure);
    Bool sent = XShmAttach(d, &info);
    XSync(d, False);
    XSetErrorHandler(previous);
    return sent && !attach_failed;
}

void drop_image(SharedImage& s) {
    if (s.image) {
        s.image->data = nullptr;
        XDestroyImage(s.image);
    }
    s = SharedImage{};
}

// Why memory could not be shared, for the line that says so.
struct ShareFailure {
    std::string why;
    void note(const std::string& what) {
        if (why.empty()) why = what;
    }
};

// MIT-SHM 1.2 takes a descriptor; the X library has no call for it, its
// XCB connection does. The request is checked at once, so a server that
// cannot take descriptors (a connection over TCP) is found out here.
bool share_by_descriptor(Display* d, std::size_t size, SharedImage& out, ShareFailure& failure) {
    int fd = memfd_create("xprismoire-frame", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        failure.note(std::string("its shared memory could not be had (") + std::strerror(errno) + ")");
        close(fd);
        return false;
    }
    void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        failure.note(std::string("its shared memory could not be mapped (") + std::strerror(errno) + ")");
        close(fd);
        return false;
    }
    xcb_connection_t* c = XGetXCBConnection(d);
    XSync(d, False);
    out.info.shmseg = xcb_generate_id(c);
    // The connection takes the descriptor and closes it once it is sent.
    xcb_generic_error_t* refused = xcb_request_check(c, xcb_shm_attach_fd_checked(c, out.info.shmseg, fd, 0));
    if (refused) {
        std::free(refused);
        munmap(address, size);
        return false;
    }
    out.info.shmid = -1;
    out.info.shmaddr = out.image->data = static_cast<char*>(address);
    out.info.readOnly = False;
    out.by_descriptor = true;
    out.bytes = size;
    return true;
}

// The ending signals wait while a System V segment exists unmarked: the
// program's own handlers only leave a note, but before they are set, or
// should the ending's deadline fire, a signal would end the process with
// the segment left behind for good.
struct EndingSignalsHeld {
    sigset_t before{};
    EndingSignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM}) sigaddset(&ending, signal);
        pthread_sigmask(SIG_BLOCK, &ending, &before);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
};

bool share_by_system_v(Display* d, std::size_t size, SharedImage& out, ShareFailure& failure) {
    EndingSignalsHeld held;
    out.info.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (out.info.shmid < 0) {
        failure.note(std::string("its shared memory could not be had (") + std::strerror(errno) + ")");
        return false;
    }
    void* address = shmat(out.info.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        failure.note(std::string("its shared memory could not be mapped (") + std::strerror(errno) + ")");
        shmctl(out.info.shmid, IPC_RMID, nullptr);
        return false;
    }
    out.info.shmaddr = out.image->data = static_cast<char*>(address);
    out.info.readOnly = False;
    bool attached = attach_on_server(d, out.info);
    shmctl(out.info.shmid, IPC_RMID, nullptr);
    if (!attached) {
        failure.note("the server cannot attach the program's shared memory");
        shmdt(out.info.shmaddr);
        out.image->data = nullptr;
        return false;
    }
    out.bytes = size;
    return true;
}

// Descriptors pass only over a local socket.
bool takes_descriptors(Display* d) {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    return local_connection(d) && XShmQueryVersion(d, &major, &minor, &pixmaps) &&
           (major > 1 || (major == 1 && minor >= 2));
}

bool make_shared(const Surface& sf, int w, int h, SharedImage& out, ShareFailure& failure) {
    Display* d = sf.connection.display;
    out.image = XShmCreateImage(d, DefaultVisual(d, sf.connection.screen_number), sf.connection.screen_depth, ZPixmap,
                                nullptr, &out.info, w, h);
    if (!out.image) {
        failure.note("the X library could not describe its shared image");
        return false;
    }
    std::size_t size = static_cast<std::size_t>(out.image->bytes_per_line) * h;
    bool shared = (takes_descriptors(d) && share_by_descriptor(d, size, out, failure)) ||
                  share_by_system_v(d, size, out, failure);
    if (!shared) drop_image(out);
    return shared;
}

// Where the server has shared pixmaps of the image format, the frame's
// segment is also a pixmap.
void make_shared_pixmap(const Surface& sf, SharedImage& s) {
    Display* d = sf.connection.display;
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(d, &major, &minor, &pixmaps) || !pixmaps || XShmPixmapFormat(d) != ZPixmap) return;
    s.pixmap =
        XShmCreatePixmap(d, sf.windows.top_window, s.image->data, &s.info, static_cast<unsigned>(s.image->width),
                         static_cast<unsigned>(s.image->height), static_cast<unsigned>(sf.connection.screen_depth));
}

// Detached on both sides; the server has let go before the program does.
void release_shared(Display* d, SharedImage& s) {
    if (!s.image) return;
    if (s.pixmap != None) XFreePixmap(d, s.pixmap);
    XShmDetach(d, &s.info);
    XSync(d, False);
    if (s.by_descriptor)
        munmap(s.info.shmaddr, s.bytes);
    else
        shmdt(s.info.shmaddr);
    drop_image(s);
}

void release_all(ClientFrames& client, const Surface& sf) {
    client.pool.reset();
    if (client.put_gc != None) XFreeGC(sf.connection.display, client.put_gc);
    client.put_gc = None;
    for (SharedImage& frame : client.frames) release_shared(sf.connection.display, frame);
    release_shared(sf.connection.display, client.cell);
    release_shared(sf.connection.display, client.next_cell);
    client.pending = client.shown = client.in_last_level = -1;
    client.open = false;
}

// The program's own buffers for the levels, and the pool; false where the
// memory is not there, which the ring composer can do without.
bool make_levels(ClientFrames& client, const Tiling& t) {
    AllocationsMayFail may_fail;
    try {
        client.pool =
            std::make_unique<WorkerPool>(pool_threads(levels_pixels(t.plan), usable_processors(), client.paced));
        size_levels(t.plan, client.pool->threads(), client.levels, client.frames_in_place);
        return true;
    } catch (const std::bad_alloc&) {
        client.pool.reset();
        client.levels = PooledLevels{};
        client.why_not = "its buffers could not be had (out of memory)";
        return false;
    }
}

// The largest cache the machine says it has; 0 where it says nothing.
std::size_t last_level_cache_bytes() {
    long bytes = 0;
#ifdef _SC_LEVEL3_CACHE_SIZE
    bytes = sysconf(_SC_LEVEL3_CACHE_SIZE);
    if (bytes <= 0) bytes = sysconf(_SC_LEVEL2_CACHE_SIZE);
#endif
    return bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
}

void choose_streaming(ClientFrames& client) {
    std::size_t frames_bytes = 0;
    for (const SharedImage& frame : client.frames) frames_bytes += frame.bytes;
    client.levels.stream_last = client.frames_in_place && client.paced &&
                                streams_last_level(frames_bytes, last_level_cache_bytes());
}

// Another number of threads for the frames to come: a pool of that many
// and the levels' room for their parts. Should the memory not be there the
// pool stays as it was.
void share_between(ClientFrames& client, const Tiling& t, int threads) {
    AllocationsMayFail may_fail;
    try {
        auto pool = std::make_unique<WorkerPool>(threads);
        size_levels(t.plan, pool->threads(), client.levels, client.frames_in_place);
        client.pool = std::move(pool);
    } catch (const std::bad_alloc&) {
        size_levels(t.plan, client.pool->threads(), client.levels, client.frames_in_place);
    }
    choose_streaming(client);
}

bool make_all(ClientFrames& client, const Surface& sf, const Tiling& t) {
    const TileLevel& cell = t.levels.front();
    const TileLevel& last = t.levels.back();
    ShareFailure failure;
    bool made = make_shared(sf, cell.w, cell.h, client.cell, failure) &&
                make_shared(sf, cell.w, cell.h, client.next_cell, failure);
    for (SharedImage& frame : client.frames) made = made && make_shared(sf, last.w, last.h, frame, failure);
    client.why_not = failure.why;
    if (made) {
        client.frames_in_place = in_place(client.frames[0].image);
        made = make_levels(client, t);
    }
    if (!made) {
        release_all(client, sf);
        return false;
    }
    for (SharedImage& frame : client.frames) make_shared_pixmap(sf, frame);
    XGCValues values{};
    values.graphics_exposures = False;  // copies from whole pixmaps: no exposure is ever due
    client.put_gc = XCreateGC(sf.connection.display, last.pixmap, GCGraphicsExposures, &values);
    choose_streaming(client);
    client.open = true;
    return true;
}

// From the pixmap that holds it where there is one, else from the segment.
void put_frame(ClientFrames& client, const Surface& sf, const Tiling& t, int index) {
    const SharedImage& frame = client.frames[index];
    XImage* image = frame.image;
    Pixmap from = client.in_last_level == index ? t.levels.back().pixmap : frame.pixmap;
    if (from != None)
        XCopyArea(sf.connection.display, from, sf.windows.canvas_window, client.put_gc, 0, 0,
                  static_cast<unsigned>(image->width), static_cast<unsigned>(image->height), 0, 0);
    else
        XShmPutImage(sf.connection.display, sf.windows.canvas_window, client.put_gc, image, 0, 0, 0, 0, image->width,
                     image->height, False);
    client.shown = index;
}

void put_pending(ClientFrames& client, const Surface& sf, const Tiling& t) {
    if (client.pending < 0) return;
    put_frame(client, sf, t, client.pending);
    client.pending = -1;
}

void view_frame(ClientFrames& client, int index) {
    XImage* frame = client.frames[index].image;
    client.levels.levels.back().view(reinterpret_cast<std::uint32_t*>(frame->data), frame->width, frame->height,
                                     frame->bytes_per_line / 4);
}

void compose_into(ClientFrames& client, int index, const StagesLayout& stages) {
    std::vector<PixelBuffer>& levels = client.levels.levels;
    XImage* frame = client.frames[index].image;
    if (client.frames_in_place) view_frame(client, index);
    LevelRowsHook widen = widen_hook(client.cell.image);
    LevelRowsHook narrow = client.frames_in_place ? LevelRowsHook{} : narrow_hook(frame);
    if (!widen.call) image_to_buffer_by_pixel(client.cell.image, levels.front());
    compose_levels_pooled(*client.pool, stages, client.levels, widen, narrow);
    if (!narrow.call && !client.frames_in_place) buffer_to_image_by_pixel(levels.back(), frame);
}

// Only the rows of the cell that a copy can reach this frame: a cell larger
// than the window is read back in part. The rows are whole, so the segment
// keeps its layout; the rest of it is never read. At least one row, for the
// reply.
RowRange cell_rows_to_read(const StagesLayout& stages, const Tiling& t) {
    RowRange rows = reachable_cell_rows(stages, t.plan);
    return rows.begin < rows.end ? rows : RowRange{0, 1};
}

void read_back_cell(const Surface& sf, const Tiling& t, ClientFrames& client) {
    XImage* cell = client.cell.image;
    RowRange rows = cell_rows_to_read(client.layout.stages, t);
    if (rows.begin == 0 && rows.end == cell->height) {
        XShmGetImage(sf.connection.display, t.levels.front().pixmap, cell, 0, 0, AllPlanes);
        return;
    }
    XImage part = *cell;
    part.height = rows.end - rows.begin;
    part.data = cell->data + static_cast<std::size_t>(rows.begin) * cell->bytes_per_line;
    XShmGetImage(sf.connection.display, t.levels.front().pixmap, &part, 0, rows.begin, AllPlanes);
}

// The next frame's cell, drawn and on its way back while this frame is
// composed: the read-back's reply is waited for only by the next frame.
struct CellAhead {
    bool sent = false;
    int angle = 0;
    xcb_shm_get_image_cookie_t cookie{};
    FrameLayout layout;
};

void send_cell_ahead(const Surface& sf, const Tiling& t, const Elements& e, int angle, ClientFrames& client,
                     CellAhead& ahead) {
    lay_out_frame(t, e, angle, ahead.layout);
    draw_cell(sf, t, e, ahead.layout.elements);
    // The X library's requests go first, in their order.
    XFlush(sf.connection.display);
    const XImage* cell = client.next_cell.image;
    RowRange rows = cell_rows_to_read(ahead.layout.stages, t);
    xcb_connection_t* c = XGetXCBConnection(sf.connection.display);
    ahead.cookie = xcb_shm_get_image(c, static_cast<xcb_drawable_t>(t.levels.front().pixmap), 0,
                                     static_cast<std::int16_t>(rows.begin), static_cast<std::uint16_t>(cell->width),
                                     static_cast<std::uint16_t>(rows.end - rows.begin), 0xffffffffu,
                                     XCB_IMAGE_FORMAT_Z_PIXMAP, client.next_cell.info.shmseg,
                                     static_cast<std::uint32_t>(rows.begin) * static_cast<std::uint32_t>(cell->bytes_per_line));
    xcb_flush(c);
    ahead.angle = angle;
    ahead.sent = true;
}

// The reply, whatever it says: a read-back refused leaves the cell as it
// was, as XShmGetImage would.
void wait_for_cell_ahead(const Surface& sf, CellAhead& ahead) {
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_shm_get_image_reply(XGetXCBConnection(sf.connection.display), ahead.cookie, &error));
    std::free(error);
    ahead.sent = false;
}

// A cell drawn ahead for this frame is taken: its buffer becomes the cell's.
bool take_cell_ahead(const Surface& sf, int angle, ClientFrames& client, CellAhead& ahead) {
    if (!ahead.sent) return false;
    wait_for_cell_ahead(sf, ahead);
    if (ahead.angle != angle) return false;
    std::swap(client.cell, client.next_cell);
    std::swap(client.layout, ahead.layout);
    return true;
}

class ClientComposer : public Composer {
public:
    explicit ClientComposer(bool paced) { client_.paced = paced; }
    bool open(const Surface& sf, Tiling& t) override;
    void compose(const Surface& sf, const Tiling& t, const Elements& e, int angle) override;
    Pixmap frame_pixmap(const Surface& sf, const Tiling& t) override;
    // The frame goes with the next frame's read-back, or at finish.
    void show_composed(const Surface& sf, const Tiling& t) override {
        if (!client_.open && on_window) show_last_level_now(sf, t);
    }
    void presented() override;
    void finish(const Surface& sf, const Tiling& t) override;
    void show(const Surface& sf, const Tiling& t) override;
    void rebuild(const Surface& sf, Tiling& t) override;
    void close(const Surface& sf, const Tiling& t) override;
    bool bounds_run_ahead() const override { return client_.open; }
    double server_wait() const override { return waited_; }
    int threads() const override { return client_.open ? client_.pool->threads() : 0; }
    double buffer_bytes() const override;
    std::string why_not() const override { return client_.open ? std::string() : client_.why_not; }
    void draw_ahead(NextFrame next) override { next_ = next; }

private:
    void forget_cell_ahead(const Surface& sf) {
        if (ahead_.sent) wait_for_cell_ahead(sf, ahead_);
    }
    void weigh_threads(const Tiling& t, double composed);
    ClientFrames client_;
    NextFrame next_;
    CellAhead ahead_;
    int span_frames_ = 0;
    double span_compose_ = 0, span_wait_ = 0;
    double waited_ = 0;  // for the last read-back's reply
};

// The server's pixmaps of the middle levels are of no use while the
// program tiles: the cell is drawn in level 0's and the last frame is left
// in the last level's.
bool ClientComposer::open(const Surface& sf, Tiling& t) {
    if (!shares_memory(sf.connection.display) || t.levels.empty() || !make_all(client_, sf, t)) return false;
    release_middle_levels(t, sf);
    return true;
}

// The frame is composed into the buffer that the server is not putting on
// the screen, and put on the window, the last level's pixmap left aside,
// only when the next frame's cell has been read back or frames pause: the
// server shows one frame while the program composes the next.
void ClientComposer::compose(const Surface& sf, const Tiling& t, const Elements& e, int angle) {
    if (!client_.open) return compose_frame(sf, t, e, angle, client_.layout);
    // A reply: once it is here the server has drawn the cell and finished
    // every earlier request, so the frame put before the last one is on the
    // screen and its buffer may be written. It also keeps the program at
    // most one frame ahead of the server, so the frame step need not wait.
    double asked = monotonic_seconds();
    if (!take_cell_ahead(sf, angle, client_, ahead_)) {
        lay_out_frame(t, e, angle, client_.layout);
        draw_cell(sf, t, e, client_.layout.elements);
        read_back_cell(sf, t, client_);
    }
    waited_ = monotonic_seconds() - asked;
    if (on_window) put_pending(client_, sf, t);
    XFlush(sf.connection.display);
    // The server puts the last frame and draws the next cell while this
    // frame is composed; the cell's pixmap is free again, read back.
    if (next_.move_on) send_cell_ahead(sf, t, e, next_.move_on(next_.data), client_, ahead_);
    int index = client_.shown == 0 ? 1 : 0;
    if (client_.in_last_level == index) client_.in_last_level = -1;
    double started = monotonic_seconds();
    compose_into(client_, index, client_.layout.stages);
    client_.pending = index;
    if (next_.move_on) weigh_threads(t, monotonic_seconds() - started);
}

// Frames back to back: over each span of frames, the compose and the wait
// for the server measured, and the threads that pay for themselves taken
// for the next span.
void ClientComposer::weigh_threads(const Tiling& t, double composed) {
    constexpr int span = 60;
    span_compose_ += composed;
    span_wait_ += waited_;
    if (++span_frames_ < span) return;
    int now = client_.pool->threads();
    int most = static_cast<int>(std::min(usable_processors(), 4u));
    int next = threads_that_pay(now, most, span_compose_ / span, span_wait_ / span);
    span_frames_ = 0;
    span_compose_ = span_wait_ = 0;
    if (next != now) share_between(client_, t, next);
}

Pixmap ClientComposer::frame_pixmap(const Surface& sf, const Tiling& t) {
    if (!client_.open) return t.levels.back().pixmap;
    int index = client_.pending >= 0 ? client_.pending : client_.shown;
    if (index < 0) return None;
    const SharedImage& frame = client_.frames[index];
    if (frame.pixmap != None) return frame.pixmap;
    const TileLevel& last = t.levels.back();
    if (client_.in_last_level != index)
        XShmPutImage(sf.connection.display, last.pixmap, client_.put_gc, frame.image, 0, 0, 0, 0, last.w, last.h,
                     False);
    client_.in_last_level = index;
    return last.pixmap;
}

void ClientComposer::presented() {
    // The last level's pixmaps change places once a frame in it is presented.
    client_.in_last_level = -1;
    if (client_.pending < 0) return;
    client_.shown = client_.pending;
    client_.pending = -1;
}

void ClientComposer::finish(const Surface& sf, const Tiling& t) {
    if (!client_.open || client_.pending < 0 || !on_window) return;
    put_pending(client_, sf, t);
    XFlush(sf.connection.display);
}

// An exposure: the newest frame, or the last one again.
void ClientComposer::show(const Surface& sf, const Tiling& t) {
    if (!client_.open) return show_last_level(sf, t);
    if (client_.pending >= 0) put_pending(client_, sf, t);
    else if (client_.shown >= 0) put_frame(client_, sf, t, client_.shown);
    XFlush(sf.connection.display);
}

void ClientComposer::rebuild(const Surface& sf, Tiling& t) {
    if (!client_.open) return;
    forget_cell_ahead(sf);
    span_frames_ = 0;
    span_compose_ = span_wait_ = 0;
    release_all(client_, sf);
    // Should the server refuse now, the frames go on on the server, with
    // the new plan's pixmaps.
    if (make_all(client_, sf, t)) release_middle_levels(t, sf);
}

// The last frame goes into the last level's ordinary pixmap, which becomes
// the window's background as with the other composers, and where a
// wallpaper is taken from.
void ClientComposer::close(const Surface& sf, const Tiling& t) {
    if (!client_.open) return;
    forget_cell_ahead(sf);
    if (!on_window) return release_all(client_, sf);
    put_pending(client_, sf, t);
    if (client_.shown >= 0) {
        const TileLevel& last = t.levels.back();
        XShmPutImage(sf.connection.display, last.pixmap, client_.put_gc, client_.frames[client_.shown].image, 0, 0, 0,
                     0, last.w, last.h, False);
        show_last_level(sf, t);
    }
    release_all(client_, sf);
}

double ClientComposer::buffer_bytes() const {
    if (!client_.open) return 0;
    auto segment = [](const SharedImage& s) { return double(s.image->bytes_per_line) * s.image->height; };
    double bytes = segment(client_.cell) + segment(client_.next_cell);
    for (const SharedImage& frame : client_.frames) bytes += segment(frame);
    for (const PixelBuffer& level : client_.levels.levels) bytes += 4.0 * double(level.pixels.capacity());
    for (const auto& rows : client_.levels.kept) bytes += double(rows.capacity() * sizeof(KeptRuns));
    return bytes + double(client_.levels.pieces.capacity() * sizeof(RowPiece));
}

}  // namespace

std::unique_ptr<Composer> make_client_composer(const ComposerSetup& setup) {
    return std::make_unique<ClientComposer>(setup.frames_paced);
}

bool shares_memory(Display* display) { return XShmQueryExtension(display); }

bool local_connection(Display* display) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
    return address.ss_family == AF_UNIX;
}
