#include "picture/picture_front.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/colours.h"
#include "base/memory.h"
#include "base/settle.h"
#include "picture/png_file.h"

namespace {

[[noreturn]] void refuse(const std::string& line, int status) {
    std::fprintf(stderr, "xprismoire: %s\n", line.c_str());
    std::exit(status);
}

// The toolkit's options that only a display has a use for; -geometry and
// -bg (-background) mean what they mean on a display, and -fg the text no
// picture has.
constexpr const char* display_words[] = {
    "-display", "-iconic",      "-xrm", "-name", "-title",        "-rv", "-reverse", "+rv", "-synchronous",
    "+synchronous", "-selectionTimeout", "-xnllanguage", "-bd", "-bordercolor", "-bw", "-borderwidth", "-fn",
    "-font",
};
constexpr const char* valued_words[] = {"-geometry", "-bg", "-background", "-fg", "-foreground"};

bool one_of(const char* word, const auto& words) {
    for (const char* w : words)
        if (std::strcmp(word, w) == 0) return true;
    return false;
}

void refuse_display_word(const char* word) {
    refuse(std::string(word) + " needs a display; -picture writes its file without one", 2);
}

// What the settings ask of a display.
void refuse_display_settings(const Settings& s) {
    if (s.root) refuse_display_word("-root");
    if (s.desktop) refuse_display_word("-desktop");
    if (!s.window_id.empty()) refuse_display_word("-window-id");
    if (s.compose != "auto") refuse_display_word("-compose");
}

// The picture's file must be one its folder lets the program make.
void refuse_unwritable(const std::string& path) {
    std::string folder = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/') + 1);
    if (access(folder.c_str(), W_OK | X_OK) == 0) return;
    refuse("cannot write the picture file " + path + ": " + std::strerror(errno), 1);
}

}  // namespace

// The toolkit's words the picture takes are taken out; those it cannot
// use are refused; the rest are reported as nobody's, as on a display.
void PictureFront::open(int& argc, char** argv, GivenOptions& given) {
    if (given.geometry.has_text) geometry_size(given.geometry.text, &width_, &height_);
    int i = 1;
    while (i < argc) {
        if (one_of(argv[i], display_words)) refuse_display_word(argv[i]);
        if (!one_of(argv[i], valued_words) || i + 1 >= argc) {
            ++i;
            continue;
        }
        if (std::strcmp(argv[i], "-bg") == 0 || std::strcmp(argv[i], "-background") == 0) background_ = argv[i + 1];
        remove_argument(argc, argv, i);
        remove_argument(argc, argv, i);
    }
    report_unknown_parameters(argc, argv);
}

// A wallpaper's size where -geometry gives none.
constexpr int default_width = 1920, default_height = 1080;

void PictureFront::start(const Settings& s, int&, char**, const LoopHooks& loop_hooks, void (*)(const char*, void*),
                         void*) {
    settings_ = &s;
    hooks_ = loop_hooks;
    refuse_display_settings(s);
    refuse_unwritable(s.picture);
    if (width_ == 0) width_ = default_width;
    if (height_ == 0) height_ = default_height;
    // The toolkit's own background where none is given: white.
    std::optional<Rgb> background = background_.empty() ? Rgb{255, 255, 255} : colour_of(background_);
    if (!background) refuse("-bg " + background_ + ": no such colour; a name of the colour database or #rrggbb", 2);
    ink_.background = true_colour_pixel(*background);
    try {
        AllocationsMayFail answered;
        plan_picture(frame_, width_, height_, s.size);
    } catch (const std::bad_alloc&) {
        refuse("a picture of " + std::to_string(width_) + "x" + std::to_string(height_) +
                   " does not fit in this machine's memory; a smaller -geometry would",
               1);
    }
}

void PictureFront::elements_made(const Elements& e) {
    auto pixel = [](int colour) { return true_colour_pixel(color_values[colour]); };
    for (const LineElement& line : e.lines) ink_.lines.push_back(pixel(line.color));
    for (const CircleElement& circle : e.circles) ink_.circles.push_back(pixel(circle.color));
}

void PictureFront::watch_readable(int fd, void (*ready)(void* data), void* data) {
    readable_.push_back({fd, {ready, data}});
}

void PictureFront::step_when_idle(bool (*step)(void* data), void* data) {
    idle_step_ = step;
    idle_data_ = data;
}

// The step as long as it stays on the loop; while it is off, the loop
// sleeps until a descriptor (the frames' timer, the signals' pipe) wakes it.
void PictureFront::run() {
    for (;;) {
        while (idle_step_) {
            bool (*step)(void*) = idle_step_;
            idle_step_ = nullptr;
            if (!step(idle_data_) && !idle_step_) idle_step_ = step;
        }
        std::vector<pollfd> fds;
        for (const auto& watched : readable_) fds.push_back({watched.first, POLLIN, 0});
        // Nothing could ever wake a loop with nothing to sleep on.
        if (fds.empty()) hooks_.close(hooks_.loop);
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        for (std::size_t k = 0; k < fds.size(); ++k)
            if (fds[k].revents & POLLIN) readable_[k].second.first(readable_[k].second.second);
    }
}

// Only the frame asked for is composed; the ones before it move the
// picture on, as on a display.
void PictureFront::compose(const Elements& e, int angle, NextCell) {
    if (++frames_ != settings_->picture_frame) return;
    compose_picture(frame_, e, angle, ink_);
    composed_ = true;
}

void PictureFront::show(double) {
    if (composed_) hooks_.close(hooks_.loop);
}

void PictureFront::close_frames() {
    if (!composed_)
        refuse("the run ended before frame " + std::to_string(settings_->picture_frame) +
                   "; no picture was written",
               1);
    std::string why = write_png(settings_->picture, picture_pixels(frame_));
    if (!why.empty()) refuse("cannot write the picture file " + settings_->picture + ": " + why, 1);
}
