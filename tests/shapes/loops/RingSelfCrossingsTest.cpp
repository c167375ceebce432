// The clip of an offset ring where it crosses itself, searched through the ring's grid (the offset's shortcuts) and
// pair by pair: the same clips, bit for bit, on rings that cross themselves many times over.
#include "shapes/loops/OutlineOffsetWork.h"
#include "LoopFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx {
namespace {

using namespace qx::looptest;

// Wavy outlines of many points (past the size the grid is used from), and rings made from them by moving each point
// out along its radius by a random amount, far more than the waves' spacing: the rings fold over themselves again and
// again, so clips and pulled-back pockets follow each other and move edges the grid has elsewhere.
TEST(RingSelfCrossings, TheGridFindsTheCrossingsEveryPairFinds) {
    uint32_t seed = 4242;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    CrossingScratch kept;
    int32_t changed = 0;
    for (int32_t trial = 0; trial < 150; ++trial) {
        const int32_t n = 60 + 3 * (trial % 100);
        const double waves = 3 + trial % 11, depth = 0.05 + 0.3 * next(), reach = 0.05 + 0.5 * next();
        Array<Point2> P(0, n), Q(0, n);
        for (int32_t i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n, r = 100 * (1 + depth * std::sin(waves * a));
            P.append(Point2(r * std::cos(a), r * std::sin(a)));
            const double out = r + 100 * reach * (next() - 0.3);
            Q.append(Point2(out * std::cos(a + 0.2 * (next() - 0.5)), out * std::sin(a + 0.2 * (next() - 0.5))));
        }
        if (trial % 2 == 1) {
            std::reverse(P.begin(), P.end());
            std::reverse(Q.begin(), Q.end());
        }
        double area = 0;
        for (int32_t i = 0; i < n; ++i) area += P[i].cross(P[(i + 1) % n]);
        Array<Point2> byGrid = Q, byPairs = Q;
        uint8_t seenByGrid = 0, seenByPairs = 0;
        CrossingScratch own;
        clipSelfCrossings(byGrid, P, area, true, static_cast<uint64_t>(trial), kept, seenByGrid);
        clipSelfCrossings(byPairs, P, area, false, static_cast<uint64_t>(trial), own, seenByPairs);
        EXPECT_EQ(int{seenByGrid}, int{seenByPairs}) << "trial " << trial;
        ASSERT_EQ(byGrid.count(), byPairs.count());
        EXPECT_EQ(0, std::memcmp(byGrid.data(), byPairs.data(), sizeof(Point2) * static_cast<size_t>(n)))
            << "trial " << trial;
        changed += std::memcmp(byPairs.data(), Q.data(), sizeof(Point2) * static_cast<size_t>(n)) != 0 ? 1 : 0;
    }
    // The rings did cross themselves, and were clipped.
    EXPECT_GT(changed, 120);
}

} // namespace
} // namespace qx
