#include "geometry/row_writing.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Plain stores: the pixels go straight to their places.
struct PlainStores {
    std::uint32_t* to;
    void zeros(int x, int end) { std::fill(to + x, to + end, 0u); }
    void copy(int x, int end, const std::uint32_t* from) {
        std::memcpy(to + x, from, static_cast<std::size_t>(end - x) * sizeof *to);
    }
    void pixel(int x, std::uint32_t value) { to[x] = value; }
    void finish(int) {}
};

#if defined(__SSE2__)
// Non-temporal stores of whole aligned blocks of four pixels. The pixels
// of a block that the stretches fill in part are gathered in `block` until
// the block is whole, so that every block is stored once; the row's ends,
// where a block is not the row's alone, get plain stores.
struct StreamedStores {
    std::uint32_t* to;
    int head;  // the pixels before the row's first aligned block
    alignas(16) std::uint32_t block[4];

    explicit StreamedStores(std::uint32_t* row)
        : to(row), head(static_cast<int>((16 - reinterpret_cast<std::uintptr_t>(row) % 16) % 16 / 4)) {}
    // Pixel x's place in its block, or -1 in the row's head.
    int slot(int x) const { return x < head ? -1 : (x - head) % 4; }
    void put(int x, std::uint32_t value) {
        int at = slot(x);
        if (at < 0) {
            to[x] = value;
            return;
        }
        block[at] = value;
        if (at == 3) _mm_stream_si128(reinterpret_cast<__m128i*>(to + x - 3), _mm_load_si128(reinterpret_cast<const __m128i*>(block)));
    }
    // One pixel at a time up to a block's start, whole blocks from `next`, the rest one at a time.
    template <typename Next, typename One>
    void stretch(int x, int end, Next next, One one) {
        for (; x < end && slot(x) != 0; ++x) put(x, one(x));
        for (; x + 4 <= end; x += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(to + x), next(x));
        for (; x < end; ++x) put(x, one(x));
    }
    void zeros(int x, int end) {
        stretch(x, end, [](int) { return _mm_setzero_si128(); }, [](int) { return 0u; });
    }
    void copy(int x, int end, const std::uint32_t* from) {
        const std::uint32_t* at = from - x;
        stretch(x, end, [at](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i)); },
                [at](int i) { return at[i]; });
    }
    void pixel(int x, std::uint32_t value) { put(x, value); }
    // The last block, where the row ends within it, plainly.
    void finish(int width) {
        int at = slot(width);
        if (at > 0) std::memcpy(to + width - at, block, static_cast<std::size_t>(at) * sizeof *to);
    }
};
#else
using StreamedStores = PlainStores;
#endif

// From left to right, x the first pixel not yet written: pieces[first,
// next) are those that began at or before x, among them every one that
// reaches x; the stretch from x goes to the nearest begin or end. Where
// several pieces reach a stretch (a few pixels, where neighbouring copies
// meet), each pixel is the OR of theirs.
template <typename Stores>
void write_pieces(Stores& stores, int width, const RowPiece* pieces, int n) {
    int x = 0, first = 0, next = 0;
    while (x < width) {
        while (first < next && pieces[first].end <= x) ++first;
        while (next < n && pieces[next].begin <= x) ++next;
        int stop = next < n ? pieces[next].begin : width;
        int covering = 0;
        const RowPiece* only = nullptr;
        for (int i = first; i < next; ++i)
            if (pieces[i].end > x) {
                stop = std::min(stop, pieces[i].end);
                only = &pieces[i];
                ++covering;
            }
        if (covering == 0) stores.zeros(x, stop);
        else if (covering == 1) stores.copy(x, stop, only->from + (x - only->begin));
        else
            for (; x < stop; ++x) {
                std::uint32_t value = 0;
                for (int i = first; i < next; ++i)
                    if (pieces[i].end > x) value |= pieces[i].from[x - pieces[i].begin];
                stores.pixel(x, value);
            }
        x = stop;
    }
    stores.finish(width);
}

}  // namespace

void write_row(std::uint32_t* to, int width, const RowPiece* pieces, int n) {
    PlainStores stores{to};
    write_pieces(stores, width, pieces, n);
}

void stream_pieces(std::uint32_t* to, int width, const RowPiece* pieces, int n) {
    StreamedStores stores(to);
    write_pieces(stores, width, pieces, n);
}

void stream_row(std::uint32_t* to, const std::uint32_t* from, int width) {
    RowPiece whole{0, width, from};
    stream_pieces(to, width, &whole, 1);
}

void end_streaming() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}
