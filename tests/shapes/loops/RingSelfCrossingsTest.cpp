// The clip of an offset ring where it crosses itself, searched through the ring's grid (the offset's shortcuts) and
// pair by pair: the same clips, bit for bit, on rings that cross themselves many times over.
#include "LoopFixtures.h"
#include "shapes/loops/OutlineOffsetWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace qx {
namespace {

using namespace qx::looptest;

// Clips ring Q of outline P through the ring's grid (with the scratch kept from clip to clip) and pair by pair: both
// give the same clips and repairs, bit for bit. Returns whether the clip changed the ring.
bool clipsAlike(const Array<Point2>& P, const Array<Point2>& Q, uint64_t stamp, CrossingScratch& kept) {
    const int32_t n = P.count();
    double area = 0;
    for (int32_t i = 0; i < n; ++i) area += P[i].cross(P[(i + 1) % n]);
    Array<Point2> byGrid = Q, byPairs = Q;
    uint8_t seenByGrid = 0, seenByPairs = 0;
    CrossingScratch own;
    clipSelfCrossings(byGrid, P, area, true, stamp, kept, seenByGrid);
    clipSelfCrossings(byPairs, P, area, false, stamp, own, seenByPairs);
    EXPECT_EQ(int{seenByGrid}, int{seenByPairs});
    EXPECT_EQ(byGrid.count(), byPairs.count());
    if (byGrid.count() != byPairs.count()) return false;
    EXPECT_EQ(0, std::memcmp(byGrid.data(), byPairs.data(), sizeof(Point2) * static_cast<size_t>(byPairs.count())));
    return byPairs.count() != Q.count() ||
           std::memcmp(byPairs.data(), Q.data(), sizeof(Point2) * static_cast<size_t>(Q.count())) != 0;
}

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
        SCOPED_TRACE("trial " + std::to_string(trial));
        changed += clipsAlike(P, Q, static_cast<uint64_t>(trial), kept) ? 1 : 0;
    }
    // The rings did cross themselves, and were clipped.
    EXPECT_GT(changed, 120);
}

// Rings of jagged outlines (each point at its own random radius), moved out far and turned a little at random: the
// runs between crossings seldom fan out from the crossing point, so pockets are pulled back onto the points beside
// them one after another, and the edges at their ends run far from where the grid has them, into the boxes of edges
// searched later. Whatever the outline's size and place, the grid and the moved edges beside it find the clips that
// every pair finds.
TEST(RingSelfCrossings, PulledBackPocketsMeetTheEdgesEveryPairFinds) {
    struct Case {
        double scale, shiftX, shiftY, jag, reach, turn;
    };
    const Case cases[] = {{100, 0, 0, 0.5, 0.6, 0.4},
                          {100, 0, 0, 0.9, 1.2, 0.8},
                          {1, 5, -3, 0.7, 0.9, 0.6},
                          {1e4, -2e4, 3e4, 0.8, 1.5, 1},
                          {100, 0, 0, 0.3, 2, 1.5}};
    uint32_t seed = 977;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    CrossingScratch kept;
    int32_t changed = 0, trials = 0;
    for (const Case& c : cases) {
        for (int32_t trial = 0; trial < 60; ++trial, ++trials) {
            const int32_t n = 50 + 7 * trial;
            Array<Point2> P(0, n), Q(0, n);
            for (int32_t i = 0; i < n; ++i) {
                const double a = 2 * M_PI * i / n, r = c.scale * (1 + c.jag * (next() - 0.5));
                P.append(Point2(c.shiftX + r * std::cos(a), c.shiftY + r * std::sin(a)));
                const double out = r + c.scale * c.reach * (next() - 0.3), b = a + c.turn * (next() - 0.5);
                Q.append(Point2(c.shiftX + out * std::cos(b), c.shiftY + out * std::sin(b)));
            }
            SCOPED_TRACE("case " + std::to_string(&c - cases) + " trial " + std::to_string(trial));
            changed += clipsAlike(P, Q, static_cast<uint64_t>(trials), kept) ? 1 : 0;
        }
    }
    EXPECT_GT(changed, trials * 3 / 4);
}

// A ring round a circle with one small curl, its loop turning the ring's own way: of the two loops at the crossing, the
// curl is the smaller and is collapsed onto the crossing point, whichever point the ring starts at (the larger loop
// then runs past the ring's end one way or the other), by the grid and pair by pair.
TEST(RingSelfCrossings, TheSmallerLoopCollapsesWhereverTheRingStarts) {
    // Up through (100, 0) to (100, 6), back to (96, 3) and across to (104, 3): the curl's two edges cross at (100, 3).
    std::vector<Point2> ring = {{100, 0}, {100, 6}, {96, 3}, {104, 3}};
    for (int32_t step = 1; step < 72; ++step) {
        const double a = step * M_PI / 36;
        ring.push_back(Point2(100 * std::cos(a), 100 * std::sin(a)));
    }
    const int32_t n = static_cast<int32_t>(ring.size());
    for (int32_t start = 0; start < n; ++start) {
        Array<Point2> Q(0, n), P(0, n);
        for (int32_t i = 0; i < n; ++i) {
            Q.append(ring[static_cast<size_t>((start + i) % n)]);
            P.append(Q[i] * 0.9);
        }
        double area = 0;
        for (int32_t i = 0; i < n; ++i) area += P[i].cross(P[(i + 1) % n]);
        for (const bool sweepFirst : {true, false}) {
            Array<Point2> got = Q;
            uint8_t seen = 0;
            CrossingScratch scratch;
            clipSelfCrossings(got, P, area, sweepFirst, 1, scratch, seen);
            for (int32_t i = 0; i < n; ++i) {
                const int32_t at = (start + i) % n;
                const Point2 want = at == 1 || at == 2 ? Point2(100, 3) : Q[i];
                EXPECT_TRUE(got[i] == want) << "start " << start << " point " << at << " sweep " << sweepFirst;
            }
            EXPECT_NE(seen & kRingRepaired, 0) << "start " << start;
        }
    }
}

// Whether an outline run fans out from a point: every turn from one run point to the next about it the same way,
// turns of none let be. A run may wrap past the outline's last point.
TEST(RingSelfCrossings, ARunFansFromAPointOnlyWhereItTurnsOneWayRoundIt) {
    // Twelve points round the origin every 30 degrees, but the second turned back to -10 degrees: seen from the
    // origin, the turn from point 0 to point 1 goes the other way round from every other.
    Array<Point2> P(0, 12);
    for (int32_t k = 0; k < 12; ++k) {
        const double degrees = k == 1 ? -10 : 30 * k;
        P.append(Point2(std::cos(degrees * M_PI / 180), std::sin(degrees * M_PI / 180)));
    }
    struct Case {
        int32_t first, last;
        bool fans;
    };
    const Case cases[] = {{2, 9, true},  {10, 0, true},  {1, 1, true},   {0, 1, true},
                          {0, 2, false}, {11, 1, false}, {10, 2, false}, {9, 3, false}};
    for (const Case& c : cases)
        EXPECT_EQ(fansFrom(P, c.first, c.last, Point2(0, 0)), c.fans) << c.first << ".." << c.last;
}

} // namespace
} // namespace qx
