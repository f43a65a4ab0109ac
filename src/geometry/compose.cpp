/*
 * Computes mask outlines and copy positions as plain numbers, then issues the Xlib calls that
 * paint a frame with them. The rotated lattice and mask arrays are shared state, filled once per
 * frame and read by every stage, so both rotate calls must come before the stage loop. Each stage
 * reads the pixmap the previous one wrote.
 */
#include "geometry/compose.h"

#include <X11/Xlib.h>

#include <algorithm>

#include "display/display.h"
#include "elements/draw.h"

// Each outline repeats its first point to close itself. The step from the inner top to the outer
// top and the polygon's closing edge run along the same line, so under even-odd filling they
// cancel.
const Vec2 mask_shape[mask_points_number] = {
    {0, -1},
    {-0.8660254037844385, -0.5},
    {-0.8660254037844385, 0.5},
    {0, 1},
    {0.8660254037844385, 0.5},
    {0.8660254037844385, -0.5},
    {0, -1},
    {0, -1.6329931618554523},
    {-1.414213562373095, -0.8164965809277261},
    {-1.414213562373095, 0.8164965809277261},
    {0, 1.6329931618554523},
    {1.414213562373095, 0.8164965809277261},
    {1.414213562373095, -0.8164965809277261},
    {0, -1.6329931618554523},
};

const Vec2 mask_margin[mask_points_number] = {
    {0, -1.4},
    {-1.2124355652982137, -0.7},
    {-1.2124355652982137, 0.7},
    {0, 1.4},
    {1.2124355652982137, 0.7},
    {1.2124355652982137, -0.7},
    {0, -1.4},
    {0, -1.4},
    {-1.2124355652982137, -0.7},
    {-1.2124355652982137, 0.7},
    {0, 1.4},
    {1.2124355652982137, 0.7},
    {1.2124355652982137, -0.7},
    {0, -1.4},
};

static Vec2 rotated_mask_shape[mask_points_number];
static Vec2 rotated_mask_margin[mask_points_number];
static XPoint mask_points[mask_points_number];
// Scratch for one stage's copies; the single plan never uses more points.
static CopyCorner copy_scratch[3 * single_plan_max_rings * (single_plan_max_rings + 1) + 1];

// A corner beyond the 16-bit range stops at its limit instead of wrapping to the opposite side.
static std::int16_t to_coordinate(double v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
}

static void mask_corners(const LevelShape& level, const Vec2* shape, const Vec2* margin,
                         PixelPoint out[mask_points_number]) {
    for (int k = 0; k < mask_points_number; ++k) {
        // The margin is added after scaling, so it stays the same number of pixels at any scale.
        // With scale 100 and centre 101, the unturned inner top is 101 - 100 - 1.4 = -0.4, which
        // truncates to 0.
        double x = level.cx + (level.scale * shape[k].x + margin[k].x);
        double y = level.cy + (level.scale * shape[k].y + margin[k].y);
        out[k] = {to_coordinate(x), to_coordinate(y)};
    }
}

void mask_polygon(const LevelShape& level, Vec2 u0, PixelPoint out[mask_points_number]) {
    Vec2 shape[mask_points_number], margin[mask_points_number];
    for (int k = 0; k < mask_points_number; ++k) {
        shape[k] = rotated(mask_shape[k], u0);
        margin[k] = rotated(mask_margin[k], u0);
    }
    mask_corners(level, shape, margin, out);
}

// Needs room for n entries in out; skipped points leave no gaps and the rest keep their order.
int copy_corners(const LevelShape& source, const LevelShape& target, const Vec2* rotated_points,
                 int n, CopyCorner* out) {
    int count = 0;
    for (int k = 0; k < n; ++k) {
        const Vec2& p = rotated_points[k];
        // The offset is truncated before the centre is added, so a copy moves towards the centre
        // from either side: 17.3 gives 17 and -17.3 gives -17.
        int x = target.cx + static_cast<int>(p.x * source.scale);
        // The limit is inclusive because an odd-sized source still shows one column there: with w
        // 203 and cx 101, x = -101 puts the corner at -202 and the last column at 0.
        if (x < -source.cx || x > target.w + source.cx) continue;
        int y = target.cy + static_cast<int>(p.y * source.scale);
        if (y < -source.cy || y > target.h + source.cy) continue;
        out[count++] = {x - source.cx, y - source.cy};
    }
    return count;
}

static LevelShape shape_of(const TileLevel& level) {
    return {level.cx, level.cy, level.w, level.h, level.scale};
}

void clear_levels() {
    // Copies are ORed onto what is already there, so without this the previous frame would show
    // through.
    XFillRectangle(display, levels[0].pixmap, background_gc, 0, 0, levels[0].w, levels[0].h);
    for (int i = 1; i <= stages_number; ++i)
        XFillRectangle(display, levels[i].pixmap, black_gc, 0, 0, levels[i].w, levels[i].h);
}

void rotate_lattice(double c, double s) {
    for (int k = 0; k < points_number; ++k)
        rotate_point(&rotated_lattice[k], lattice[k].x, lattice[k].y, c, s);
}

void rotate_mask(double c, double s) {
    for (int k = 0; k < mask_points_number; ++k) {
        rotate_point(&rotated_mask_shape[k], mask_shape[k].x, mask_shape[k].y, c, s);
        rotate_point(&rotated_mask_margin[k], mask_margin[k].x, mask_margin[k].y, c, s);
    }
}

void mask_level(int i) {
    const TileLevel& level = levels[i];
    PixelPoint corners[mask_points_number];
    mask_corners(shape_of(level), rotated_mask_shape, rotated_mask_margin, corners);
    for (int k = 0; k < mask_points_number; ++k) mask_points[k] = {corners[k].x, corners[k].y};
    XFillPolygon(display, level.pixmap, mask_gc, mask_points, mask_points_number, Complex,
                 CoordModeOrigin);
}

void copy_level(int i) {
    const TileLevel& source = levels[i];
    const TileLevel& target = levels[i + 1];
    // The last stage may need only a prefix of the lattice, which works because the points run
    // from the centre outwards.
    int n = i == stages_number - 1 ? last_points_number : points_number;
    int count = copy_corners(shape_of(source), shape_of(target), rotated_lattice, n, copy_scratch);
    for (int k = 0; k < count; ++k)
        XCopyArea(display, source.pixmap, target.pixmap, or_gc, 0, 0, source.w, source.h,
                  copy_scratch[k].x, copy_scratch[k].y);
}

void compose_frame() {
    Vec2 u0, u1, u2;
    unit_vector(rotation_angle, &u0);
    // The other two vectors lie 120 and 240 degrees on; the sums need no folding, since sine and
    // cosine are periodic.
    unit_vector(rotation_angle + 7680, &u1);
    unit_vector(rotation_angle + 15360, &u2);
    clear_levels();
    draw_elements(u0.x, u0.y, u1.x, u1.y, u2.x, u2.y);
    rotate_lattice(u0.x, u0.y);
    rotate_mask(u0.x, u0.y);
    for (int i = 0; i < stages_number; ++i) {
        // Masking has to precede copying, or whatever lies outside the hexagon would be ORed into
        // neighbouring cells. The last level is a target only and is not masked.
        mask_level(i);
        copy_level(i);
    }
    XSetWindowBackgroundPixmap(display, canvas_window, levels[stages_number].pixmap);
    // Setting the background does not repaint the window; clearing it does.
    XClearWindow(display, canvas_window);
    XFlush(display);
}
