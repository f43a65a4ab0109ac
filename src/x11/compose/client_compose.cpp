// The client composer: the program draws the cell (level 0) on its threads
// (render/cell, the server's pixels for the same requests; where no ink can
// be had for it the server draws it and the program reads it back), masks
// and copies it through every stage in its own memory
// (geometry/pooled_raster, the same pixels as the server's), and puts the
// frame on the window in one request: a large window then costs the server
// one plain copy instead of hundreds of OR-copies.
//
// The buffers are shared memory (x11/compose/shared_memory). Where the server has
// shared pixmaps each frame buffer is also one, which the frame is copied or
// presented from and the readout drawn into; elsewhere a frame that must be a
// pixmap is put into the last level's first.
//
// A large frame's copies and pixel conversions (x11/compose/pixel_formats) are
// shared by rows between a few threads (base/worker_pool), which never touch
// the connection. The pool is made and joined with the buffers; on an exit
// without close() its threads are idle, and end with the process.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/memory.h"
#include "base/worker_pool.h"
#include "x11/compose/composer.h"
#include "x11/compose/frame.h"
#include "x11/compose/pixel_formats.h"
#include "x11/compose/shared_memory.h"
#include "geometry/pooled_raster.h"
#include "render/cell.h"

namespace {

// Two frames: while the server puts one on the screen, the next is
// composed in the other. Where frames queue ahead of the server, two may
// wait in it while the next is composed: a third is made then.
constexpr int frame_buffers_first = 2;
constexpr int frame_buffers_most = 3;

struct ClientFrames {
    bool open = false;
    SharedImage cell;                        // level 0, read back from its pixmap
    SharedImage next_cell;                   // the next frame's, drawn ahead
    SharedImage frames[frame_buffers_most];  // whole frames, put on the window
    int frames_made = 0;                     // of them, the first so many
    long composed_in[frame_buffers_most] = {};  // the frame last composed in each, counted from 1
    long frames_composed = 0;
    std::vector<Pixmap> presented_busy;  // the frame pixmaps the server still reads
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
    // The cell drawn by the program's threads (src/render) instead of read
    // back from the server: the same pixels, and no request for it.
    struct DrawnCell {
        const Elements* elements = nullptr;
        CellInk ink;
        int left = 0, top = 0;  // the cell's corner in the drawable it is drawn as
        bool inked = false;     // the ink taken from the graphics contexts
        CellBands bands;        // this frame's bands of the cell, each drawn whole by one thread
    } drawn;
};

void release_all(ClientFrames& client, const Surface& sf) {
    client.pool.reset();
    if (client.put_gc != None) XFreeGC(sf.connection.display, client.put_gc);
    client.put_gc = None;
    for (SharedImage& frame : client.frames) release_shared(sf.connection.display, frame);
    release_shared(sf.connection.display, client.cell);
    release_shared(sf.connection.display, client.next_cell);
    client.frames_made = 0;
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

// Frames back to back are always streamed into their shared memory: a
// plain store into a frame that has left the caches reads it first, and
// that costs the program more than the server gains from finding a frame
// cached (about half the program's CPU a frame at 1920x1080, against no
// change in the server's). Paced frames keep streams_last_level's rule.
void choose_streaming(ClientFrames& client) {
    std::size_t frames_bytes = 0;
    for (const SharedImage& frame : client.frames) frames_bytes += frame.bytes;
    client.levels.stream_last = client.frames_in_place &&
                                (!client.paced || streams_last_level(frames_bytes, last_level_cache_bytes()));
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
    for (int k = 0; k < frame_buffers_first; ++k)
        made = made && make_shared(sf, last.w, last.h, client.frames[k], failure);
    client.frames_made = made ? frame_buffers_first : 0;
    client.why_not = failure.why;
    if (made) {
        client.frames_in_place = in_place(client.frames[0].image);
        made = make_levels(client, t);
    }
    if (!made) {
        release_all(client, sf);
        return false;
    }
    for (int k = 0; k < client.frames_made; ++k) make_shared_pixmap(sf, client.frames[k]);
    XGCValues values{};
    values.graphics_exposures = False;  // copies from whole pixmaps: no exposure is ever due
    client.put_gc = must(XCreateGC(sf.connection.display, last.pixmap, GCGraphicsExposures, &values));
    choose_streaming(client);
    client.open = true;
    return true;
}

// One more frame buffer, as the others are made; false where the memory
// is not there, and the frames go on in the ones there are.
bool add_frame_buffer(ClientFrames& client, const Surface& sf, const Tiling& t) {
    if (client.frames_made >= frame_buffers_most) return false;
    const TileLevel& last = t.levels.back();
    ShareFailure failure;
    SharedImage& frame = client.frames[client.frames_made];
    if (!make_shared(sf, last.w, last.h, frame, failure)) return false;
    make_shared_pixmap(sf, frame);
    ++client.frames_made;
    return true;
}

bool presented_still(const ClientFrames& client, int index) {
    Pixmap pixmap = client.frames[index].pixmap;
    return pixmap != None && std::find(client.presented_busy.begin(), client.presented_busy.end(), pixmap) !=
                                 client.presented_busy.end();
}

// The buffer the next frame is composed in: of those the server is done
// with, the one composed in longest ago; where the server still reads
// every one, one more is made (the frames queue ahead of it).
int next_frame_buffer(ClientFrames& client, const Surface& sf, const Tiling& t) {
    int chosen = -1;
    for (int k = 0; k < client.frames_made; ++k) {
        if (k == client.shown || presented_still(client, k)) continue;
        if (chosen < 0 || client.composed_in[k] < client.composed_in[chosen]) chosen = k;
    }
    if (chosen < 0 && add_frame_buffer(client, sf, t)) chosen = client.frames_made - 1;
    if (chosen < 0) chosen = client.shown == 0 ? 1 : 0;
    client.composed_in[chosen] = ++client.frames_composed;
    return chosen;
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

// The cell's rows, from this frame's layout: the part handed them draws
// the bands of the cell they cross that no part has drawn yet, whole. The
// rows come by a few at a time, and an element costs its setting up once
// a band: a band a thread sets each up about once, and the next level
// reads the cell only once the run is over.
void draw_cell_part(void* data, PixelBuffer& cell, int row_begin, int row_end) {
    ClientFrames& client = *static_cast<ClientFrames*>(data);
    ClientFrames::DrawnCell& drawn = client.drawn;
    render_unclaimed_bands(*drawn.elements, client.layout.elements, drawn.ink, drawn.bands,
                           DrawTarget{cell, row_begin, row_end, drawn.left, drawn.top});
}

// Where level 0 comes from: drawn by the threads, or widened from the cell
// read back.
LevelRowsHook cell_hook(ClientFrames& client) {
    if (client.drawn.elements) return {draw_cell_part, &client};
    return widen_hook(client.cell.image);
}

void compose_into(ClientFrames& client, int index, const StagesLayout& stages) {
    std::vector<PixelBuffer>& levels = client.levels.levels;
    XImage* frame = client.frames[index].image;
    if (client.frames_in_place) view_frame(client, index);
    LevelRowsHook widen = cell_hook(client);
    LevelRowsHook narrow = client.frames_in_place ? LevelRowsHook{} : narrow_hook(frame);
    if (!widen.call) image_to_buffer_by_pixel(client.cell.image, levels.front());
    compose_levels_pooled(*client.pool, stages, client.levels, widen, narrow);
    if (!narrow.call && !client.frames_in_place) buffer_to_image_by_pixel(levels.back(), frame);
}

// Only the rows of the cell that a copy can reach this frame: a cell larger
// than the window is read back in part, and the rest of it is never read.
// At least one row, for the reply.
RowRange cell_rows_to_read(const StagesLayout& stages, const Tiling& t) {
    RowRange rows = reachable_cell_rows(stages, t.plan);
    return rows.begin < rows.end ? rows : RowRange{0, 1};
}

void read_back_cell(const Surface& sf, const Tiling& t, ClientFrames& client) {
    RowRange rows = cell_rows_to_read(client.layout.stages, t);
    get_shared_rows(sf.connection.display, t.levels.front().pixmap, client.cell, rows.begin, rows.end);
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
    RowRange rows = cell_rows_to_read(ahead.layout.stages, t);
    ahead.cookie = send_get_shared_rows(sf.connection.display, t.levels.front().pixmap, client.next_cell,
                                        rows.begin, rows.end);
    ahead.angle = angle;
    ahead.sent = true;
}

void wait_for_cell_ahead(const Surface& sf, CellAhead& ahead) {
    wait_for_shared_rows(sf.connection.display, ahead.cookie);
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

// The pixel value the server stores for a graphics context's foreground in
// the cell: Xlib keeps the value it was given, and the server drops the bits
// above the depth.
std::uint32_t stored_foreground(Display* d, GC gc, std::uint32_t depth_mask) {
    XGCValues values{};
    XGetGCValues(d, gc, GCForeground, &values);
    return static_cast<std::uint32_t>(values.foreground) & depth_mask;
}

// Whether this frame's cell is drawn here, the ink taken from the elements'
// graphics contexts the first time.
bool draws_cell_here(const Surface& sf, const Elements& e, ClientFrames::DrawnCell& drawn) {
    CellInk& ink = drawn.ink;
    if (drawn.inked) return ink.lines.size() == e.lines.size() && ink.circles.size() == e.circles.size();
    drawn.inked = true;
    Display* d = sf.connection.display;
    int depth = sf.connection.screen_depth;
    std::uint32_t mask = depth >= 32 ? ~0u : (1u << depth) - 1;
    ink.background = stored_foreground(d, sf.gcs.background_gc, mask);
    ink.lines.clear();
    ink.circles.clear();
    for (GC gc : sf.gcs.line_gcs) ink.lines.push_back(stored_foreground(d, gc, mask));
    for (GC gc : sf.gcs.circle_gcs) ink.circles.push_back(stored_foreground(d, gc, mask));
    return ink.lines.size() == e.lines.size() && ink.circles.size() == e.circles.size();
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
    void frame_taken() override;
    void finish(const Surface& sf, const Tiling& t) override;
    void show(const Surface& sf, const Tiling& t) override;
    void rebuild(const Surface& sf, Tiling& t) override;
    void close(const Surface& sf, const Tiling& t) override;
    // A cell read back waits for the server; one drawn here does not, and
    // the showing bounds the frames as for the other composers.
    bool bounds_run_ahead() const override { return client_.open && !client_.drawn.elements; }
    double server_wait() const override { return waited_; }
    int threads() const override { return client_.open ? client_.pool->threads() : 0; }
    double buffer_bytes() const override;
    std::string why_not() const override { return client_.open ? std::string() : client_.why_not; }
    void draw_ahead(NextFrame next) override { next_ = next; }
    void keep_clear_of(const std::vector<Pixmap>& busy) override { client_.presented_busy = busy; }

private:
    void forget_cell_ahead(const Surface& sf) {
        if (ahead_.sent) wait_for_cell_ahead(sf, ahead_);
        later_ = {};
    }
    // The next cell, now or once this frame is on its way.
    void send_ahead(const Surface& sf, const Tiling& t, const Elements& e) {
        send_cell_ahead(sf, t, e, next_.advance(next_.data), client_, ahead_);
    }
    void send_later() {
        if (later_.e) send_ahead(*later_.sf, *later_.t, *later_.e);
        later_ = {};
    }
    void weigh_threads(const Tiling& t, double composed);
    void take_cell(const Surface& sf, const Tiling& t, const Elements& e, int angle);
    ClientFrames client_;
    NextFrame next_;
    CellAhead ahead_;
    // This frame's, while its next cell waits for it to be on its way.
    struct Later { const Surface* sf = nullptr; const Tiling* t = nullptr; const Elements* e = nullptr; } later_;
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
    take_cell(sf, t, e, angle);
    waited_ = monotonic_seconds() - asked;
    if (on_window) put_pending(client_, sf, t);
    XFlush(sf.connection.display);
    // The server puts the last frame and draws the next cell while this
    // frame is composed; the cell's pixmap is free again, read back.
    bool ahead = next_.advance && !client_.drawn.elements;
    if (ahead && !next_.after_frame) send_ahead(sf, t, e);
    if (ahead && next_.after_frame) later_ = {&sf, &t, &e};
    int index = next_frame_buffer(client_, sf, t);
    if (client_.in_last_level == index) client_.in_last_level = -1;
    double started = monotonic_seconds();
    compose_into(client_, index, client_.layout.stages);
    client_.pending = index;
    if (next_.advance && !client_.paced) weigh_threads(t, monotonic_seconds() - started);
}

// This frame's cell: drawn by the threads as the frame is composed, or
// drawn by the server and read back (or taken from the read-back sent
// ahead). A cell that another picture's holds is drawn as the part of that
// one that the server would copy, in its coordinates, whose 16-bit wrap far
// out is not this cell's.
void ClientComposer::take_cell(const Surface& sf, const Tiling& t, const Elements& e, int angle) {
    ClientFrames::DrawnCell& drawn = client_.drawn;
    drawn.elements = draws_cell_here(sf, e, drawn) ? &e : nullptr;
    if (drawn.elements) {
        lay_out_frame(t, e, angle, client_.layout);
        const TileLevel& from = t.shared_cell.pixmap != None ? t.shared_cell : t.levels.front();
        drawn.left = from.cx - t.levels.front().cx, drawn.top = from.cy - t.levels.front().cy;
        if (drawn.left || drawn.top) lay_out_elements(e, from.cx, from.cy, turns_of(angle), client_.layout.elements);
        share_cell_bands(t.levels.front().h, client_.pool->threads(), drawn.bands);
        // Where the cell is also the last level its rows are read as soon
        // as they are drawn: each part then draws only its own.
        drawn.bands.whole = t.levels.size() > 1;
        return;
    }
    if (take_cell_ahead(sf, angle, client_, ahead_)) return;
    lay_out_frame(t, e, angle, client_.layout);
    draw_cell(sf, t, e, client_.layout.elements);
    read_back_cell(sf, t, client_);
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

void ClientComposer::frame_taken() {
    // The last level's pixmaps change places once a frame in it is presented.
    client_.in_last_level = -1;
    if (client_.pending >= 0) client_.shown = client_.pending;
    client_.pending = -1;
    send_later();
}

void ClientComposer::finish(const Surface& sf, const Tiling& t) {
    if (client_.open && client_.pending >= 0 && on_window) put_pending(client_, sf, t);
    send_later();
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

// The last frame goes into the last level's ordinary pixmap (never a shared
// one: x11/compose/shared_memory.h), which becomes the window's background as
// with the other composers, and where a wallpaper is taken from.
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
    double bytes = double(client_.cell.bytes + client_.next_cell.bytes);
    for (const SharedImage& frame : client_.frames) bytes += double(frame.bytes);
    for (const PixelBuffer& level : client_.levels.levels) bytes += 4.0 * double(level.pixels.capacity());
    for (const auto& rows : client_.levels.kept) bytes += double(rows.capacity() * sizeof(KeptRuns));
    return bytes + double(client_.levels.pieces.capacity() * sizeof(RowPiece));
}

}  // namespace

std::unique_ptr<Composer> make_client_composer(const ComposerSetup& setup) {
    return std::make_unique<ClientComposer>(setup.frames_paced);
}
