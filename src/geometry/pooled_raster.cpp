#include "geometry/pooled_raster.h"

void size_levels(const TilingPlan& plan, std::vector<PixelBuffer>& levels) {
    levels.resize(plan.levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i].resize(plan.levels[i].w, plan.levels[i].h);
}

std::size_t levels_pixels(const TilingPlan& plan) {
    std::size_t sum = 0;
    for (const LevelShape& l : plan.levels) sum += static_cast<std::size_t>(l.w) * l.h;
    return sum;
}

namespace {

struct LevelRun {
    const StagesLayout* layout;
    std::vector<PixelBuffer>* levels;
    LevelRowsHook fill_cell, take_last;
    int level;
};

void compose_level_part(void* data, int part, int parts) {
    const LevelRun& r = *static_cast<const LevelRun*>(data);
    std::vector<PixelBuffer>& levels = *r.levels;
    int k = r.level, last = static_cast<int>(levels.size()) - 1;
    PixelBuffer& level = levels[k];
    RowRange rows = part_rows(part, parts, level.height);
    if (k == 0) {
        if (r.fill_cell.call) r.fill_cell.call(r.fill_cell.data, level, rows.begin, rows.end);
    } else {
        fill_rows(level, 0, rows.begin, rows.end);
        copy_stage_rows(*r.layout, k - 1, levels[k - 1], level, rows.begin, rows.end);
    }
    if (k < last)
        mask_stage_rows(*r.layout, k, level, rows.begin, rows.end);
    else if (r.take_last.call)
        r.take_last.call(r.take_last.data, level, rows.begin, rows.end);
}

}  // namespace

void compose_levels_pooled(WorkerPool& pool, const StagesLayout& layout, std::vector<PixelBuffer>& levels,
                           LevelRowsHook fill_cell, LevelRowsHook take_last) {
    LevelRun run{&layout, &levels, fill_cell, take_last, 0};
    for (run.level = 0; run.level < static_cast<int>(levels.size()); ++run.level)
        pool.run(compose_level_part, &run);
}
