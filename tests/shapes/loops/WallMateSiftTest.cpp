// The mates' walls a crossing count leaves unmade, off the box of the loop's own walls, change nothing of the count:
// its answer, the pairs it finds and the spans it sorts are those of the count of every wall made, and so are those of
// the kept counts that follow it.
#include "shapes/loops/WallMateSift.h"
#include "shapes/loops/WallCrossingBase.h"
#include "shapes/loops/WallCrossings.h"
#include "shapes/loops/WallTriangles.h"
#include "tests/shapes/loops/SlottedSquare.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace qx {
namespace {

constexpr int32_t kRings = 5;

// A slotted square with corners every quarter of each edge, each ring inset by 0.6 more along each point's normal: the
// slot's walls cross each other from the third ring on.
Array<Point2> combRings() {
    const Array<Point2> fine = test::slottedSquare();
    const int32_t n = fine.count();
    Array<Point2> all(0, 400);
    for (int32_t j = 0; j < kRings; ++j)
        for (int32_t i = 0; i < n; ++i) {
            const Point2 before = fine[(i + n - 1) % n], p = fine[i], after = fine[(i + 1) % n];
            const Point2 d = (after - before).normalized();
            all.append(p + Point2(-d.y, d.x) * (0.6 * j));
        }
    return all;
}

// A mate's rings: a box from (x0, y0) to (x1, y1) with `per` points along each side, each ring moved by lean along x
// from the one before (upright through every ring where naught).
void addBox(Array<Point2>& rings, Array<int32_t>& counts, double x0, double y0, double x1, double y1, int32_t per,
            double lean = 0) {
    counts.append(4 * per);
    for (int32_t j = 0; j < kRings; ++j) {
        const Point2 corners[] = {Point2(x0, y0), Point2(x0, y1), Point2(x1, y1), Point2(x1, y0)};
        for (int32_t s = 0; s < 4; ++s)
            for (int32_t k = 0; k < per; ++k)
                rings.append(corners[s] + (corners[(s + 1) % 4] - corners[s]) * (static_cast<double>(k) / per) +
                             Point2(lean * j, 0));
    }
}

// The count of every wall made, as the crossing count was before it left any out.
int64_t wholeCount(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit,
                   const Array<Point2>& mateRings, const Array<int32_t>& mateCounts,
                   List<std::array<int32_t, 2>>* found = nullptr, SortedSpans* sorted = nullptr,
                   List<Triangle>* walls = nullptr) {
    List<Triangle> local;
    List<Triangle>& tris = walls != nullptr ? *walls : local;
    tris.clear();
    addWalls(tris, rings, 0, heights, n, false);
    int64_t first = 0;
    for (const int32_t k : mateCounts) {
        addWalls(tris, mateRings, first, heights, k, true);
        first += static_cast<int64_t>(k) * heights.count();
    }
    return countPairs(tris, heights, n, limit, found, sorted, nullptr, &rings);
}

bool sameWall(const Triangle& a, const Triangle& b) {
    return same(a.p[0], b.p[0]) && same(a.p[1], b.p[1]) && same(a.p[2], b.p[2]) && a.mate == b.mate &&
           a.band == b.band && a.strip == b.strip;
}

TEST(WallMateSift, MatesWallsLeftOutLeaveEveryCountAsItWas) {
    const Array<Point2> comb = combRings();
    const int32_t n = comb.count() / kRings;
    const int64_t all = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* what;
        int32_t far;     // far boxes of 4 points, on a row to the right
        int32_t nearPer; // points per side of the counter inside the comb
        bool tinyFar;    // a leaning box 1e-70 across, just left of the comb
        bool leftOut;    // whether some mates' walls are left out
    } cases[] = {
        {"far mates outnumbering the own walls", 30, 1, false, true},
        {"mates made outnumbering the own walls", 30, 16, false, true},
        {"far mates too few", 2, 1, false, false},
        {"a tiny far mate", 30, 1, true, true},
    };
    const double depths[][kRings] = {{0, -1, -2, -3, -4}, {0, -1, -1, -2, -3}, {0, -1, -2, -1.5, -0.5}};
    test::eachCase(cases, [&](const Case& c) {
        Array<Point2> mateRings(0, 4000);
        Array<int32_t> mateCounts(0, 40);
        addBox(mateRings, mateCounts, 7.0, 2.5, 7.8, 7.5, c.nearPer);
        for (int32_t f = 0; f < c.far; ++f) addBox(mateRings, mateCounts, 20 + 3 * f, 0, 21 + 3 * f, 1, 1);
        if (c.tinyFar) addBox(mateRings, mateCounts, -4e-70, 0, -3e-70, 1e-70, 1, 1e-71);
        for (const auto& depth : depths) {
            Array<double> heights(0, kRings);
            for (int32_t j = 0; j < kRings; ++j) heights.append(depth[j]);
            List<Triangle> wholeWalls, walls;
            List<std::array<int32_t, 2>> wholeFound, found;
            SortedSpans wholeSorted, sorted;
            const int64_t pairs =
                wholeCount(comb, heights, n, all, mateRings, mateCounts, &wholeFound, &wholeSorted, &wholeWalls);
            ASSERT_GT(pairs, 0);
            addWalls(walls, comb, 0, heights, n, false);
            const bool left = addMateWallsSifting(walls, mateRings, mateCounts, heights) > 0;
            EXPECT_EQ(left, c.leftOut && walls.size() < wholeWalls.size()) << depth[2];
            EXPECT_EQ(countPairsLeavingOut(walls, left, heights, n, all, &found, &sorted, nullptr, &comb), pairs);
            ASSERT_EQ(found.size(), wholeFound.size());
            for (size_t p = 0; p < found.size(); ++p)
                for (size_t s = 0; s < 2; ++s)
                    EXPECT_TRUE(sameWall(walls[static_cast<size_t>(found[p][s])],
                                         wholeWalls[static_cast<size_t>(wholeFound[p][s])]));
            EXPECT_EQ(sorted.sifted, wholeSorted.sifted);
            EXPECT_EQ(sorted.tiny, wholeSorted.tiny);
            EXPECT_EQ(sorted.tiny, c.tinyFar && depth[1] == depth[2]);
            EXPECT_EQ(sorted.apartBands, wholeSorted.apartBands);
            ASSERT_EQ(sorted.start, wholeSorted.start);
            for (size_t s = 0; s < sorted.spans.size(); ++s) {
                const Span &a = sorted.spans[s], &b = wholeSorted.spans[s];
                if (a.at < 0 || b.at < 0) {
                    EXPECT_EQ(a.at, b.at);
                    continue;
                }
                EXPECT_TRUE(a.lo == b.lo && a.hi == b.hi && a.yLo == b.yLo && a.yHi == b.yHi && a.strip == b.strip);
                EXPECT_TRUE(sameWall(walls[static_cast<size_t>(a.at)], wholeWalls[static_cast<size_t>(b.at)]));
            }
            // The counts that take the mates' rings, and a kept count's later ones (which make the walls left out).
            const Array<Point2> held = [&] {
                Array<Point2> rings(comb);
                for (int32_t j = 2; j < kRings; ++j)
                    for (int32_t i = 0; i < n; ++i) rings[j * n + i] = comb[n + i];
                return rings;
            }();
            for (const int64_t limit : {int64_t{1}, int64_t{3}, all})
                for (const Array<Point2>* rings : {&comb, &held})
                    EXPECT_EQ(crossingWallPairs(*rings, heights, n, limit, mateRings, mateCounts),
                              wholeCount(*rings, heights, n, limit, mateRings, mateCounts))
                        << limit;
            WallCrossingBase base;
            EXPECT_EQ(base.set(comb, heights, n, mateRings, mateCounts), pairs);
            for (const Array<Point2>* rings : {&held, &comb, &held})
                for (const int64_t limit : {int64_t{1}, int64_t{3}, all})
                    EXPECT_EQ(base.count(*rings, limit), wholeCount(*rings, heights, n, limit, mateRings, mateCounts))
                        << limit;
        }
    });
}

} // namespace
} // namespace qx
