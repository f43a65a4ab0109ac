/*
 * Works out where a frame's masks and copies go at the angle given by u0. The lattice is turned
 * once and shared by the stages, each of which scales it by its own source level, while the mask
 * outline is turned and scaled for each source level. Copies whose centres lie too far outside the
 * target are dropped here, and those that remain may still stick out, so whoever draws them has to
 * clip.
 */
#include "geometry/stages.h"

#include <algorithm>

// Seven points close the inner hexagon and seven the outer one, in a single path. The two edges
// that join them run along the same line in opposite directions, so their crossings cancel in an
// even-odd fill.
const Vec2 mask_shape[mask_points_number] = {
    {0, -1},
    {-half_sqrt3, -0.5},
    {-half_sqrt3, 0.5},
    {0, 1},
    {half_sqrt3, 0.5},
    {half_sqrt3, -0.5},
    {0, -1},
    {0, -1.6329931618554523},
    {-1.414213562373095, -0.8164965809277261},
    {-1.414213562373095, 0.8164965809277261},
    {0, 1.6329931618554523},
    {1.414213562373095, 0.8164965809277261},
    {1.414213562373095, -0.8164965809277261},
    {0, -1.6329931618554523},
};

const Vec2 mask_margin[mask_points_number / 2] = {
    {0, -1.4},
    {-1.2124355652982137, -0.7},
    {-1.2124355652982137, 0.7},
    {0, 1.4},
    {1.2124355652982137, 0.7},
    {1.2124355652982137, -0.7},
    {0, -1.4},
};

static std::int16_t to_coordinate(double v) {
    // Clamping comes first because converting a double outside the 16-bit range is undefined. The
    // cast then drops the fraction.
    return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
}

static void mask_corners(const LevelShape& level, const Vec2* shape, const Vec2* margin,
                         PixelPoint out[mask_points_number]) {
    for (int k = 0; k < mask_points_number; ++k) {
        double x = level.cx + (level.scale * shape[k].x + margin[k].x);
        // The margin is not scaled, so it stays the same in pixels at every level. With cy 120,
        // scale 100 and an unturned top corner, y is 120 - 101.4 = 18.6, stored as 18.
        double y = level.cy + (level.scale * shape[k].y + margin[k].y);
        out[k] = {to_coordinate(x), to_coordinate(y)};
    }
}

void mask_polygon(const LevelShape& level, Vec2 u0, PixelPoint out[mask_points_number]) {
    Vec2 shape[mask_points_number], margin[mask_points_number];
    for (int k = 0; k < mask_points_number; ++k) {
        shape[k] = rotated(mask_shape[k], u0);
        margin[k] = rotated(mask_margin[k % (mask_points_number / 2)], u0);
    }
    mask_corners(level, shape, margin, out);
}

int copy_corners(const LevelShape& source, const LevelShape& target, const Vec2* rotated_points,
                 int n, CopyCorner* out) {
    int count = 0;
    for (int k = 0; k < n; ++k) {
        const Vec2& p = rotated_points[k];
        int x = target.cx + static_cast<int>(p.x * source.scale);
        // Here x is the copy's centre. With source.cx 50 and a target 200 wide, centres from -50
        // to 250 pass.
        if (x < -source.cx || x > target.w + source.cx) continue;
        int y = target.cy + static_cast<int>(p.y * source.scale);
        if (y < -source.cy || y > target.h + source.cy) continue;
        out[count++] = {x - source.cx, y - source.cy};
    }
    return count;
}

void rotate_points(const Vec2* points, int n, Vec2 u, Vec2* out) {
    for (int k = 0; k < n; ++k) rotate_point(&out[k], points[k].x, points[k].y, u.x, u.y);
}

void lay_out_stages(const TilingPlan& plan, Vec2 u0, StagesLayout& out) {
    const int stages = plan.stages_number;
    out.rotated_lattice.resize(plan.lattice.size());
    rotate_points(plan.lattice.data(), plan.points_number, u0, out.rotated_lattice.data());
    out.masks.resize(static_cast<std::size_t>(stages));
    out.copies.resize(static_cast<std::size_t>(stages));
    for (int i = 0; i < stages; ++i) {
        const LevelShape& source = plan.levels[i];
        mask_polygon(source, u0, out.masks[i].data());
        int n = i == stages - 1 ? plan.last_points_number : plan.points_number;
        std::vector<CopyCorner>& corners = out.copies[i];
        corners.resize(static_cast<std::size_t>(n));
        // The list is first sized for n corners so copy_corners can write into it, then cut to
        // those it kept, which leaves the capacity for the next frame.
        corners.resize(static_cast<std::size_t>(
            copy_corners(source, plan.levels[i + 1], out.rotated_lattice.data(), n, corners.data())));
    }
}
