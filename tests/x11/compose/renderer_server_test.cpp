// The cell's renderer against a private Xvfb: seeded random elements of
// every width up to 63 and some far larger, every diameter alike, lines at
// every class of slope in both directions, endpoints near the cell, far
// out, negative and on the program's reach, drawn both ways at every depth
// the composers meet and compared pixel for pixel.
#include <gtest/gtest.h>

#include "harness/renderer_differential.h"
#include "support/xvfb.h"

namespace {

std::vector<DifferentialCase> seeded_cases(std::uint64_t seed, long count, const CaseBounds& bounds) {
    std::mt19937_64 random(seed);
    std::vector<DifferentialCase> cases;
    for (long i = 0; i < count; ++i) cases.push_back(random_case(random, i, bounds));
    return cases;
}

struct DepthCase {
    int depth;
    long elements;
};

}  // namespace

TEST(Renderer, DrawsTheServersPixelsAtEveryDepth) {
    // Depth 24 takes the most: every small width and diameter comes at
    // least ten times there; the other depths check the values as stored.
    for (DepthCase c : {DepthCase{24, 12000}, DepthCase{16, 3000}, DepthCase{8, 3000}, DepthCase{30, 3000}}) {
        XvfbServer server(64, 64, {}, c.depth);
        for (CaseBounds bounds : {CaseBounds{163, 163, 20000}, CaseBounds{40, 31, 20000}}) {
            DifferentialTally tally;
            check_renderer(server.connection(), bounds, seeded_cases(4242 + c.depth, c.elements, bounds), 32, tally);
            EXPECT_EQ(tally.wrong(), 0) << "depth " << c.depth << ", a cell of " << bounds.width << " x "
                                        << bounds.height << ":\n"
                                        << tally.report();
            EXPECT_EQ(tally.drawn(), c.elements);
        }
    }
}
