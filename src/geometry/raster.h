// The upper levels of a frame composed in client memory, pixel for pixel as
// the server composes them: the even-odd fill of the mask polygon, the mask
// that blacks out a level's ring, and the OR-copy of a level into the next.
// No X header here: the buffers are plain arrays of pixel values.
//
// Every operation that writes a buffer takes a range of its rows, so that a
// stage can be shared between threads by rows (all rows of a level must be
// masked before any copy reads it). Nothing allocates once the buffers and
// the layout have their sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/stages.h"
#include "geometry/plan.h"

// Row after row of any depth's pixel values, in storage of its own or, as a
// view, in memory that another owns (a buffer shared with the server), whose
// rows may be longer than the width.
struct PixelBuffer {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // its own storage; empty for a view

    void resize(int w, int h);  // keeps the storage when the size is unchanged
    // The buffer becomes a view of rows `stride` values apart at `memory`.
    void view(std::uint32_t* memory, int w, int h, int stride);
    std::uint32_t* row(int y) { return base() + static_cast<std::size_t>(y) * stride(); }
    const std::uint32_t* row(int y) const {
        return const_cast<PixelBuffer*>(this)->row(y);
    }
    std::uint32_t at(int x, int y) const { return row(y)[x]; }

private:
    std::uint32_t* base() { return viewed ? viewed : pixels.data(); }
    std::size_t stride() const { return viewed ? viewed_stride : static_cast<std::size_t>(width); }
    std::uint32_t* viewed = nullptr;
    std::size_t viewed_stride = 0;
};

// Half-open run [begin, end) of a row.
struct PixelSpan {
    int begin, end;
};

// The spans that an even-odd fill of the closed polygon covers on row y, as
// the server scan-converts it: each non-horizontal edge crosses the rows y
// with top <= y < bottom at ceil(x_top + (y - y_top) * dx / dy), and the
// sorted crossings pair into spans. Spans are not clipped; returns how many
// (at most n / 2).
int polygon_row_spans(const PixelPoint* points, int n, int y, PixelSpan* out);

// The runs of row y that the mask keeps: the pixels of [0, width) outside
// the ring's spans, the cell's hexagon and any corner pixels that the ring
// misses. At most max_kept_runs; returns how many.
constexpr int max_kept_runs = mask_points_number / 2 + 1;
int kept_row_runs(const PixelPoint polygon[mask_points_number], int y, int width, PixelSpan* out);

void fill_rows(PixelBuffer& buffer, std::uint32_t value, int row_begin, int row_end);
// The even-odd fill of the polygon with a value, clipped to the buffer.
void fill_polygon_rows(PixelBuffer& buffer, const PixelPoint* points, int n, std::uint32_t value,
                       int row_begin, int row_end);
// The mask: the ring of the polygon becomes the empty value 0.
void mask_rows(PixelBuffer& level, const PixelPoint polygon[mask_points_number], int row_begin,
               int row_end);
// target |= source with the source's corner at `corner`, clipped to the target.
void or_copy_rows(const PixelBuffer& source, PixelBuffer& target, CopyCorner corner, int row_begin,
                  int row_end);

// One stage in two steps, each over a range of rows: first every row of the
// source level is masked, then the copies are OR-ed into rows of the target.
void mask_stage_rows(const StagesLayout& layout, int stage, PixelBuffer& source, int row_begin,
                     int row_end);
void copy_stage_rows(const StagesLayout& layout, int stage, const PixelBuffer& source,
                     PixelBuffer& target, int row_begin, int row_end);
// The layout is lay_out_stages' for the frame's angle. levels[0] holds the
// drawn cell; the upper levels are sized to the plan and
// composed from it, stage by stage: levels 1.. start empty (0), level i is
// masked and OR-copied into level i + 1. Level 0 is masked in place, as the
// server's is.
void compose_upper_levels(const TilingPlan& plan, const StagesLayout& layout,
                          std::vector<PixelBuffer>& levels);
