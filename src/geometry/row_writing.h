// A row of a level put together from the pieces of source rows that land
// in it, every pixel written once and never read back, and a finished row
// stored past the caches into memory that another reads next.
//
// No pixel of the target is read: a stretch that one piece covers is a
// plain copy, where pieces overlap the OR of their pixels is worked out
// before it is stored, and what no piece reaches is 0. A store that reads
// its target first (an OR into memory just written) stalls on the wide
// stores of the copy before it, and costs a read of memory that holds
// nothing of use.
#pragma once

#include <cstdint>

// A kept run of a source row where it lands in a target row.
struct RowPiece {
    int begin, end;
    const std::uint32_t* from;  // the source pixel that lands at begin
};

// The row [0, width) from `n` pieces in order of their begins, each within
// the row.
void write_row(std::uint32_t* to, int width, const RowPiece* pieces, int n);

// The same row stored as stream_row stores it, with no row between.
void stream_pieces(std::uint32_t* to, int width, const RowPiece* pieces, int n);

// `width` pixels from `from` to `to` with non-temporal stores where the
// machine has them (x86-64's SSE2), plain ones elsewhere and at the ends
// that do not fill a whole store; `to` may have any alignment.
void stream_row(std::uint32_t* to, const std::uint32_t* from, int width);

// Non-temporal stores are ordered with no lock: the fence that makes them
// seen by another thread, or by the server, before anything stored after
// it. A thread that streamed rows calls it before it reports them done.
void end_streaming();
