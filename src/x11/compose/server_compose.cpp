// The server composer: every frame's levels masked and OR-copied on the
// server, level by level (x11/compose/frame). It needs nothing the server may
// lack, so it is the default and the stand-in for the others.
#include "x11/compose/composer.h"
#include "x11/compose/frame.h"

namespace {

class ServerComposer : public Composer {
public:
    bool open(const Surface&, Tiling&) override { return true; }
    void compose(const Surface& sf, const Tiling& t, const Elements& e, int angle) override {
        compose_frame(sf, t, e, angle, layout_);
    }
    Pixmap frame_pixmap(const Surface&, const Tiling& t) override { return t.levels.back().pixmap; }
    void show_composed(const Surface& sf, const Tiling& t) override {
        if (on_window) show_last_level_now(sf, t);
    }

private:
    FrameLayout layout_;  // reused: a frame allocates nothing once the sizes settle
};

}  // namespace

std::unique_ptr<Composer> make_server_composer(const ComposerSetup&) { return std::make_unique<ServerComposer>(); }
