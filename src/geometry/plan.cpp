#include "geometry/plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

int lattice_size(int rings) { return 3 * rings * (rings + 1) + 1; }

// Centre first, then ring after ring; each side of a ring runs from its
// corner towards the next corner. Neighbours are sqrt(3) apart: the distance
// between edge-sharing hexagons of circumradius 1 with a corner pointing up.
void fill_lattice(int rings, Vec2* out) {
    out[0] = {0, 0};
    for (int i = 1; i <= rings; ++i) {
        double r = i;
        for (int j = 0; j < 6; ++j) {
            Vec2 corner_dir, step_dir, p, d;
            unit_vector(j * sixth_turn, &corner_dir);
            unit_vector(j * sixth_turn + third_turn, &step_dir);
            rotate_point(&p, r * sqrt3, 0, corner_dir.x, corner_dir.y);
            rotate_point(&d, sqrt3, 0, step_dir.x, step_dir.y);
            for (int t = 0; t < i; ++t)
                out[1 + 3 * i * (i - 1) + i * j + t] = {d.x * t + p.x, d.y * t + p.y};
        }
    }
}

void fill_plan_lattice(const TilingPlan& plan, Vec2* out) {
    fill_lattice(plan.rings, out);
    int next = plan.rings + 1, k = lattice_size(plan.rings);
    for (int j = 0; j < 6 && k < plan.points_number; ++j) {
        Vec2 corner_dir, step_dir, p, d;
        unit_vector(j * sixth_turn, &corner_dir);
        unit_vector(j * sixth_turn + third_turn, &step_dir);
        rotate_point(&p, next * sqrt3, 0, corner_dir.x, corner_dir.y);
        rotate_point(&d, sqrt3, 0, step_dir.x, step_dir.y);
        for (int t = 1; t < next && k < plan.points_number; ++t) out[k++] = {d.x * t + p.x, d.y * t + p.y};
    }
}

static int clamp_side(int side) { return std::clamp(side, 1, max_pixmap_side); }

static LevelShape cell_level(std::int32_t scale) {
    int side = 2 * scale + 3;
    return {side / 2, side / 2, side, side, scale};
}

static LevelShape window_level(int width, int height, std::int64_t scale) {
    int w = clamp_side(width), h = clamp_side(height);
    return {w / 2, h / 2, w, h, static_cast<std::int32_t>(std::min<std::int64_t>(scale, INT32_MAX))};
}

static std::int64_t level_scale(int size, int k) { return std::int64_t{size} << (2 * k); }

// Whether a copy of the cell off the lattice's centre can touch the target.
// Every such point lies at least sqrt(3) * scale from the centre, at any
// angle. A copy carries its whole pixmap, not only its hexagon: at some
// angles the pixmap's corners stand a pixel out of the mask's outer
// outline, unmasked. Truncated to the pixel, the copy covers less than
// scale + 2 either side of its exact point on each axis, and the target
// lies within w / 2 and h / 2 of its centre; so a copy touches it only
// where both |x| < scale + 2 + w / 2 and |y| < scale + 2 + h / 2 (one
// pixel more on each here, for the lattice's rounding).
static bool copies_reach(std::int32_t scale, const LevelShape& target) {
    std::int64_t a = std::int64_t{scale} + 3 + target.w / 2, b = std::int64_t{scale} + 3 + target.h / 2;
    return 3 * std::int64_t{scale} * scale < a * a + b * b;
}

// The cell as far as the target shows it. Where only the centre copy
// reaches the target, that copy puts the cell's centre on the target's,
// unturned, and the target shows the cell's middle w x h and nothing else:
// the cell is cut to that box, its centre kept in the box's middle. Drawing
// into it moves every element by the same whole pixels, and the mask's
// corners too but for a pixel of their truncation; its outlines stay far
// outside the box, which reaches no further than (sqrt(3) - 1) * scale
// from the centre, inside the hexagon's inner circle (0.87 * scale). So
// the target's pixels stay the same.
static LevelShape reached_cell(std::int32_t scale, const LevelShape& target) {
    LevelShape cell = cell_level(scale);
    if (copies_reach(scale, target)) return cell;
    int w = std::min(cell.w, target.w), h = std::min(cell.h, target.h);
    return {w / 2, h / 2, w, h, scale};
}

static TilingPlan stages_for(int width, int height, int size) {
    double W = clamp_side(width), H = clamp_side(height), s = size;
    double reach = std::sqrt(W * W + H * H) * 0.5 + 2.0;
    int n = static_cast<int>((-0.5 * s + reach) / (s * 1.5) + 1.0);
    TilingPlan plan{};
    if (n <= single_plan_max_rings) {
        plan.rings = n;
        plan.reach = reach;
        plan.points_number = plan.last_points_number = lattice_size(n);
        plan.stages_number = 1;
        LevelShape window = window_level(width, height, 0);
        plan.levels = {reached_cell(size, window), window};
        return plan;
    }
    double a = std::log(reach / (s * half_sqrt3)) / std::numbers::ln2;
    int b = a >= 0 ? static_cast<int>(a) + 1 : 0;
    // A drawing area too large for the 16-bit levels gets the largest plan
    // that fits; the covered hexagon then stops short of the far corners.
    while (b > 1 && level_scale(size, (b + 1) / 2 - 1) > max_level_scale) --b;
    plan.rings = 2;
    plan.reach = reach;
    // Into an intermediate level, 19 copies would cover its hexagon only just:
    // near each corner the outline runs along the outer edges of the copy
    // there (points 8, 10, ... 18), and only that copy's 1.4-pixel margin
    // reaches beyond. Every stage truncates its positions toward the target's
    // centre, up to a pixel in x and in y, and the corner copy is itself made
    // of copies pulled in toward its own centre, so along those stretches of
    // outline the cells sit up to a pixel per stage further in; where two
    // copies of the level meet there, the gap outgrows the margins and shows
    // black. The twelve third-ring points beside the corners carry each
    // intermediate level's contents some sqrt(3)/2 copy radii beyond its
    // outline all round, so that its mask alone shapes its edge: every seam
    // is then one between neighbouring copies of a single stage, each placed
    // by one truncation as in the single plan, and the errors of different
    // stages never meet.
    plan.points_number = stacked_lattice_size;
    plan.last_points_number = b % 2 ? 7 : 19;
    plan.stages_number = (b + 1) / 2;
    for (int k = 0; k < plan.stages_number; ++k)
        plan.levels.push_back(cell_level(static_cast<std::int32_t>(level_scale(size, k))));
    plan.levels.push_back(window_level(width, height, level_scale(size, plan.stages_number)));
    return plan;
}

TilingPlan compute_plan(int width, int height, int size) {
    TilingPlan plan = stages_for(width, height, size);
    plan.lattice.resize(static_cast<std::size_t>(std::max(plan.points_number, lattice_size(plan.rings))));
    fill_plan_lattice(plan, plan.lattice.data());
    return plan;
}
