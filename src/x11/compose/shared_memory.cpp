#include "x11/compose/shared_memory.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/shm.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "x11/compose/composer.h"
#include "x11/windows/connection.h"
#include "x11/windows/error_trap.h"
#include "x11/windows/window_watch.h"
#include "x11/windows/x_memory.h"

namespace {

// The server attaches under a trap: a server on another machine, or one
// that may not reach the segment, refuses with an error instead of ending
// the program.
bool attach_on_server(Display* d, XShmSegmentInfo& info) {
    Bool sent = False;
    bool taken = requests_taken(d, [&] { sent = XShmAttach(d, &info); });
    return sent && taken;
}

void drop_image(SharedImage& s) {
    if (s.image) {
        s.image->data = nullptr;
        XDestroyImage(s.image);
    }
    s = SharedImage{};
}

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
    xcb_shm_seg_t segment = xcb_generate_id(c);
    out.info.shmseg = segment;
    // The connection takes the descriptor and closes it once it is sent.
    xcb_generic_error_t* refused = xcb_request_check(c, xcb_shm_attach_fd_checked(c, segment, fd, 0));
    check_connection_memory(d);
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

}  // namespace

bool make_shared(const Surface& sf, int w, int h, SharedImage& out, ShareFailure& failure) {
    Display* d = sf.connection.display;
    out.image = XShmCreateImage(d, DefaultVisual(d, sf.connection.screen_number), sf.connection.screen_depth, ZPixmap,
                                nullptr, &out.info, w, h);
    if (!out.image) {
        failure.note("its shared image could not be had (out of memory)");
        return false;
    }
    std::size_t size = static_cast<std::size_t>(out.image->bytes_per_line) * h;
    bool shared = (takes_descriptors(d) && share_by_descriptor(d, size, out, failure)) ||
                  share_by_system_v(d, size, out, failure);
    if (!shared) drop_image(out);
    return shared;
}

void make_shared_pixmap(const Surface& sf, SharedImage& s) {
    Display* d = sf.connection.display;
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(d, &major, &minor, &pixmaps) || !pixmaps || XShmPixmapFormat(d) != ZPixmap) return;
    s.pixmap =
        XShmCreatePixmap(d, sf.windows.top_window, s.image->data, &s.info, static_cast<unsigned>(s.image->width),
                         static_cast<unsigned>(s.image->height), static_cast<unsigned>(sf.connection.screen_depth));
}

// The server lets go before the program does.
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

void get_shared_rows(Display* d, Drawable from, SharedImage& s, int row_begin, int row_end) {
    XImage* image = s.image;
    if (row_begin == 0 && row_end == image->height) {
        XShmGetImage(d, from, image, 0, 0, AllPlanes);
        return;
    }
    XImage part = *image;
    part.height = row_end - row_begin;
    part.data = image->data + static_cast<std::size_t>(row_begin) * image->bytes_per_line;
    XShmGetImage(d, from, &part, 0, row_begin, AllPlanes);
}

xcb_shm_get_image_cookie_t send_get_shared_rows(Display* d, Drawable from, const SharedImage& s, int row_begin,
                                                int row_end) {
    XFlush(d);
    const XImage* image = s.image;
    xcb_connection_t* c = XGetXCBConnection(d);
    xcb_shm_get_image_cookie_t sent = xcb_shm_get_image(
        c, static_cast<xcb_drawable_t>(from), 0, static_cast<std::int16_t>(row_begin),
        static_cast<std::uint16_t>(image->width), static_cast<std::uint16_t>(row_end - row_begin), 0xffffffffu,
        XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_shm_seg_t>(s.info.shmseg),
        static_cast<std::uint32_t>(row_begin) * static_cast<std::uint32_t>(image->bytes_per_line));
    xcb_flush(c);
    return sent;
}

// The reply, whatever it says: a read refused leaves the rows as they were,
// as XShmGetImage would. No answer at all is a broken connection.
void wait_for_shared_rows(Display* d, xcb_shm_get_image_cookie_t sent) {
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_shm_get_image_reply(XGetXCBConnection(d), sent, &error));
    std::free(error);
    check_connection_memory(d);
}

bool shares_memory(Display* display) { return XShmQueryExtension(display); }
