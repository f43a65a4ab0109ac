// A row put together from pieces is the same whichever stores write it:
// the plain ones, and the streamed ones at every alignment of the row and
// any width, with pieces that overlap, leave gaps, or end mid-block. Nothing
// outside the row is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "geometry/row_writing.h"

namespace {

// The row as OR-ing every piece into zeros gives it: what either way of
// writing must give.
std::vector<std::uint32_t> or_of_pieces(int width, const std::vector<RowPiece>& pieces) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width), 0u);
    for (const RowPiece& p : pieces)
        for (int x = p.begin; x < p.end; ++x) row[static_cast<std::size_t>(x)] |= p.from[x - p.begin];
    return row;
}

// Pieces as a layout of `width` gives them, in order of their begins: the
// spans are fractions of the width, so that at every width some begin or
// end falls inside a block of four.
std::vector<RowPiece> pieces_of(int width, const std::vector<std::pair<double, double>>& spans,
                                const std::vector<std::uint32_t>& source) {
    std::vector<RowPiece> pieces;
    int offset = 0;
    for (const auto& [from, to] : spans) {
        int begin = static_cast<int>(from * width), end = static_cast<int>(to * width + 0.5);
        if (begin < end) pieces.push_back({begin, end, source.data() + offset});
        offset += 5;  // each piece from elsewhere in the source, so overlaps differ
    }
    return pieces;
}

}  // namespace

TEST(RowWriting, EveryWayOfStoringGivesTheOrOfThePieces) {
    std::vector<std::uint32_t> source(512);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = 1u << (i % 31) | static_cast<std::uint32_t>(i) << 8;
    // Spans as fractions of the width, in order of their begins.
    const std::vector<std::vector<std::pair<double, double>>> layouts = {
        {{0, 1}},                                     // one piece, the whole row
        {},                                           // nothing reaches the row
        {{0.1, 0.4}, {0.6, 0.9}},                     // gaps at both ends and between
        {{0, 0.55}, {0.45, 1}},                       // two that overlap
        {{0, 0.5}, {0.2, 0.7}, {0.3, 0.6}, {0.4, 1}},  // several at once over a stretch
        {{0, 0.3}, {0, 0.3}, {0.3, 0.31}, {0.9, 1}},   // the same begins, a piece of a pixel or so
    };
    constexpr std::uint32_t guard = 0xdeadbeefu;
    for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 61, 64, 67, 257}) {
        for (std::size_t l = 0; l < layouts.size(); ++l) {
            std::vector<RowPiece> pieces = pieces_of(width, layouts[l], source);
            std::vector<std::uint32_t> expected = or_of_pieces(width, pieces);
            // Every alignment of the row's start to the 16-byte blocks.
            for (int shift = 0; shift < 4; ++shift) {
                SCOPED_TRACE(testing::Message() << "width " << width << ", layout " << l << ", shift " << shift);
                alignas(16) std::uint32_t memory[257 + 8];
                std::fill(std::begin(memory), std::end(memory), guard);
                std::uint32_t* row = memory + shift;
                stream_pieces(row, width, pieces.data(), static_cast<int>(pieces.size()));
                end_streaming();
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), row)) << "streamed";
                EXPECT_TRUE(std::all_of(memory, row, [](std::uint32_t v) { return v == guard; }));
                EXPECT_TRUE(std::all_of(row + width, std::end(memory), [](std::uint32_t v) { return v == guard; }));
                std::fill(std::begin(memory), std::end(memory), guard);
                write_row(row, width, pieces.data(), static_cast<int>(pieces.size()));
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), row)) << "plain";
                EXPECT_EQ(row[width], guard);
            }
        }
    }
}

TEST(RowWriting, AStreamedRowIsTheRowItCopies) {
    std::vector<std::uint32_t> from(300);
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<std::uint32_t>(i * 2654435761u);
    for (int width : {0, 1, 3, 4, 6, 17, 300})
        for (int shift = 0; shift < 4; ++shift) {
            alignas(16) std::uint32_t memory[300 + 8];
            std::fill(std::begin(memory), std::end(memory), 7u);
            stream_row(memory + shift, from.data(), width);
            end_streaming();
            EXPECT_TRUE(std::equal(from.begin(), from.begin() + width, memory + shift)) << width << ", " << shift;
            EXPECT_EQ(memory[shift + width], 7u) << width << ", " << shift;
        }
}
