/*
 * Takes the level sizes of a computed tiling plan out of the list of pixmaps a client holds and
 * compares what is left with what a test expects. The wait repeats this with a fresh list until
 * the canvas has its size and the remainder matches, since levels and spare appear only as the
 * program draws.
 */
#include "support/plan_pixmaps.h"

#include "geometry/plan.h"
#include "support/xvfb.h"

std::optional<PixmapSizes> pixmaps_besides_plan(const std::vector<std::pair<int, int>>& held, int width,
                                                int height, int size) {
    const TilingPlan plan = compute_plan(width, height, size);
    PixmapSizes left(held.begin(), held.end());
    for (const LevelShape& level : plan.levels) {
        auto at = left.find({level.w, level.h});
        if (at == left.end()) return std::nullopt;
        // Erasing by iterator takes out one pixmap; erasing by value would take every one of that
        // size, and with it the spare.
        left.erase(at);
    }
    // The frame waiting in the server keeps one of the last level's two,
    // the next is composed in the other.
    const LevelShape& last = plan.levels.back();
    if (auto spare = left.find({last.w, last.h}); spare != left.end()) left.erase(spare);
    return left;
}

std::string sizes_text(const std::vector<std::pair<int, int>>& sizes) {
    std::string text;
    for (auto [w, h] : sizes) {
        if (!text.empty()) text += ' ';
        text += std::to_string(w) + "x" + std::to_string(h);
    }
    return text;
}

testing::AssertionResult wait_for_plan_pixmaps(Display* dpy, Window shell, Window canvas, int width, int height,
                                               int size, const PixmapSizes& others) {
    bool held = wait_until([&] {
        XWindowAttributes a = attributes_of(dpy, canvas);
        // A missing level gives nullopt, which equals no set of sizes, so the wait goes on.
        return a.width == width && a.height == height &&
               pixmaps_besides_plan(client_pixmap_sizes(dpy, shell), width, height, size) == others;
    });
    if (held) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "held: " << sizes_text(client_pixmap_sizes(dpy, shell))
                                       << "; not the plan's: " << sizes_text({others.begin(), others.end()});
}
