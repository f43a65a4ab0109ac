/*
 * Works out how many copies of a hexagonal cell cover the drawing area, then creates the lattice
 * arrays and X pixmaps for them. compute_plan uses only its arguments and picks either one lattice
 * of cells or a stack of levels, each four times the scale of the last. plan_tiling keeps the
 * result in planned, from which create_levels fills the globals. Later changes of settings go
 * through rebuild_tiling, which frees the old arrays and pixmaps first.
 */
#include "geometry/tiling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/memory.h"
#include "app/settings.h"
#include "display/display.h"

TileLevel* levels = nullptr;
int stages_number = -1;
Vec2* lattice = nullptr;
Vec2* rotated_lattice = nullptr;
int points_number = 0;
int last_points_number = 0;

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
            unit_vector(j * 3840, &corner_dir);
            // Corner j + 1 lies from corner j in the direction of corner j + 2, hence two corner
            // steps (2 * 3840) further on.
            unit_vector(j * 3840 + 7680, &step_dir);
            rotate_point(&p, r * sqrt3, 0, corner_dir.x, corner_dir.y);
            rotate_point(&d, sqrt3, 0, step_dir.x, step_dir.y);
            // Ring i starts at index 1 + 3i(i - 1) and each side holds i points: ring 2 starts at
            // 7, and its last point (j = 5, t = 1) is 7 + 10 + 1 = 18.
            for (int t = 0; t < i; ++t)
                out[1 + 3 * i * (i - 1) + i * j + t] = {d.x * t + p.x, d.y * t + p.y};
        }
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

TilingPlan compute_plan(int width, int height, int size) {
    double W = clamp_side(width), H = clamp_side(height), s = size;
    double reach = std::sqrt(W * W + H * H) * 0.5 + 2.0;
    // n rings cover a circle of radius s * (1.5n + 0.5); adding 1 before truncating rounds up. For
    // 800 x 600 and size 40, reach is 502 and n is 9: 9 rings cover 560, 8 only 500.
    int n = static_cast<int>((-0.5 * s + reach) / (s * 1.5) + 1.0);
    TilingPlan plan{};
    if (n <= single_plan_max_rings) {
        plan.rings = n;
        plan.reach = reach;
        plan.points_number = plan.last_points_number = lattice_size(n);
        plan.stages_number = 1;
        plan.levels = {cell_level(size), window_level(width, height, 0)};
        return plan;
    }
    double a = std::log(reach / (s * 0.8660254037844385)) / 0.6931471805599453;
    // b counts the doublings after which the hexagon's inradius, 0.866 of its circumradius,
    // exceeds reach. For 800 x 600 and size 10, b is 6: three stages with scales 10, 40 and 160,
    // and 640 for the window.
    int b = a >= 0 ? static_cast<int>(a) + 1 : 0;
    // A drawing area too large for the 16-bit levels gets the largest plan
    // that fits; the covered hexagon then stops short of the far corners.
    while (b > 1 && level_scale(size, (b + 1) / 2 - 1) > max_level_scale) --b;
    plan.rings = 2;
    plan.reach = reach;
    plan.points_number = 19;
    // A stage is worth two doublings; an odd b leaves one for the last, and 7 points are enough
    // for that.
    plan.last_points_number = b % 2 ? 7 : 19;
    plan.stages_number = (b + 1) / 2;
    for (int k = 0; k < plan.stages_number; ++k)
        plan.levels.push_back(cell_level(static_cast<std::int32_t>(level_scale(size, k))));
    plan.levels.push_back(window_level(width, height, level_scale(size, plan.stages_number)));
    return plan;
}

int make_lattice(int n) {
    int count = lattice_size(n);
    lattice = allocate_array<Vec2>(count, "the lattice");
    rotated_lattice = allocate_array<Vec2>(count, "the lattice");
    fill_lattice(n, lattice);
    return count;
}

static void create_levels(const TilingPlan& plan) {
    stages_number = plan.stages_number;
    points_number = plan.points_number;
    last_points_number = plan.last_points_number;
    levels = allocate_array<TileLevel>(plan.levels.size(), "the tiling levels");
    for (std::size_t k = 0; k < plan.levels.size(); ++k) {
        const LevelShape& shape = plan.levels[k];
        TileLevel& level = levels[k];
        level.cx = static_cast<std::int16_t>(shape.cx);
        level.cy = static_cast<std::int16_t>(shape.cy);
        level.w = static_cast<std::int16_t>(shape.w);
        level.h = static_cast<std::int16_t>(shape.h);
        level.scale = shape.scale;
        level.pixmap = XCreatePixmap(display, top_window, level.w, level.h, screen_depth);
    }
}

// The plan being made; plan_tiling computes it, the two plan functions
// give it its lattice and pixmaps.
static TilingPlan planned;

void plan_single_lattice(int n) {
    make_lattice(n);
    create_levels(planned);
}

void plan_stacked_levels(double) {
    make_lattice(2);
    create_levels(planned);
}

void plan_tiling() {
    planned = compute_plan(settings.width, settings.height, settings.size);
    // A stacked plan has at least two stages: more than 10 rings make b at least 5, and the size
    // limit lowers it to no less than 4.
    if (planned.stages_number == 1)
        plan_single_lattice(planned.rings);
    else
        plan_stacked_levels(planned.reach);
}

void rebuild_tiling() {
    // -1 means no levels exist yet. The window adds one level to the stages, hence <=, and the
    // pixmap ids must be read before levels is freed.
    if (stages_number >= 0)
        for (int k = 0; k <= stages_number; ++k) XFreePixmap(display, levels[k].pixmap);
    std::free(levels);
    std::free(lattice);
    std::free(rotated_lattice);
    levels = nullptr;
    lattice = rotated_lattice = nullptr;
    stages_number = -1;
    plan_tiling();
}
