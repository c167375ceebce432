// The margin-free count of a loop's walls against its mates': a pair of one loop's wall and the other's counts the same
// whichever of the two is the loop counted and whichever its mate, so that the mates' walls left out far from the loop,
// and the marks their flat triangles leave on the corners they share with walls near it, change nothing.
#include "shapes/loops/WallCrossings.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

namespace qx {
namespace {

struct Loop {
    int32_t n;
    Array<Point2> rings;
};

// A loop of rings given in turn.
Loop loopOf(std::initializer_list<std::vector<Point2>> rings) {
    Loop loop{static_cast<int32_t>(rings.begin()->size()), Array<Point2>(0, 20)};
    for (const std::vector<Point2>& ring : rings)
        for (const Point2& p : ring) loop.rings.append(p);
    return loop;
}

// The pairs of a's walls with b's, b being a's only mate.
int64_t pairsWithMate(const Loop& a, const Loop& b, const Array<double>& heights) {
    Array<int32_t> counts(0, 1);
    counts.append(b.n);
    return meetingWallPairs(a.rings, heights, a.n, INT64_MAX, b.rings, counts, 1e-6);
}

// A square standing upright, and a long box standing over its side along y = 0, whose walls lie along the square's
// there: they meet, as the square's walls and the box's crossing inside the square do. At the top a flat step pulls
// the box's far corner out along its end, so that a triangle of the step lies on that end's line, far from the square:
// its corners (one of them the end of the box's side along y = 0) are those of a flat triangle, and the walls that
// have them never count, whichever loop is counted and whichever is the mate. The other walls of each loop meet none
// of their own loop's, so both counts are the pairs of one loop's walls with the other's.
TEST(WallMeetingsMates, PairsOfTwoLoopsCountAlikeWhicheverIsTheMate) {
    struct Case {
        const char* what;
        std::vector<double> heights;
        Loop square, box;
    };
    const std::vector<Point2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<Point2> box = {{0.5, 0}, {5, 0}, {5, 1}, {0.5, 1}};
    const Case cases[] = {
        {"flat step at the box's far end",
         {0, 1, 1},
         loopOf({square, square, square}),
         loopOf({box, box, {{0.5, 0}, {5, 0}, {5, 2}, {0.5, 1}}})},
        {"no flat step", {0, 1, 1}, loopOf({square, square, square}), loopOf({box, box, box})},
        // Flat steps at the top widen the box far out: its last ring lies well beyond the reach of the walls near
        // the square, so that each of its points has corners welded near the square and corners far off.
        {"box widening far out",
         {0, 1, 1, 1, 1},
         loopOf({square, square, square, square, square}),
         loopOf({box,
                 box,
                 {{-1, -1}, {50, -1}, {50, 2}, {-1, 2}},
                 {{-2, -2}, {100, -2}, {100, 3}, {-2, 3}},
                 {{-4, -4}, {200, -4}, {200, 5}, {-4, 5}}})},
    };
    test::eachCase(cases, [&](const Case& c) {
        SCOPED_TRACE(c.what);
        Array<double> heights(0, 5);
        for (const double z : c.heights) heights.append(z);
        const int64_t squareCounted = pairsWithMate(c.square, c.box, heights);
        EXPECT_GT(squareCounted, 0);
        EXPECT_EQ(squareCounted, pairsWithMate(c.box, c.square, heights));
    });
}

// A mate point the weld's grid cannot number (not a number, or too far out for its cells), wherever it lies on the
// mate's rings, leaves the count to the margin one: it answers no pair, though the walls near it meet. So does such a
// point of a mate too small to make walls, or of rings the mates' counts do not all reach. The same mates with every
// point in reach count the pairs.
TEST(WallMeetingsMates, AMatePointOutOfTheGridsReachLeavesTheCountAtNone) {
    struct Case {
        const char* what;
        int32_t ring, point;
        double x;
        bool smallMate, shortRings;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"not a number, last ring, far corner", 2, 2, nan, false, false},
        {"not a number, first ring, corner on the square", 0, 0, nan, false, false},
        {"infinite, middle ring", 1, 1, inf, false, false},
        {"minus infinity, last ring", 2, 3, -inf, false, false},
        {"finite but past the grid's cells", 2, 2, 1e300, false, false},
        {"just past the grid's cells", 1, 2, 1e-6 * 1e15, false, false},
        {"not a number, with a mate of two points beside", 2, 2, nan, true, false},
        {"not a number, with rings short of the counts", 2, 2, nan, false, true},
        {"in reach", 2, 2, 5, false, false},
        {"in reach, with a mate of two points beside", 2, 2, 5, true, false},
    };
    const std::vector<Point2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<Point2> box = {{0.5, 0}, {5, 0}, {5, 1}, {0.5, 1}};
    Array<double> heights(0, 3);
    for (const double z : {0.0, 1.0, 2.0}) heights.append(z);
    const Loop own = loopOf({square, square, square});
    test::eachCase(cases, [&](const Case& c) {
        SCOPED_TRACE(c.what);
        Loop mate = loopOf({box, box, box});
        mate.rings[c.ring * mate.n + c.point].x = c.x;
        Array<int32_t> counts(0, 2);
        counts.append(mate.n);
        if (c.smallMate) {
            counts.append(2);
            for (int32_t k = 0; k < 2 * heights.count(); ++k) mate.rings.append(Point2{9, 9});
        }
        if (c.shortRings) counts.append(4);
        const bool inReach = std::fabs(c.x) < 1e-6 * 1e15;
        const int64_t pairs = meetingWallPairs(own.rings, heights, own.n, INT64_MAX, mate.rings, counts, 1e-6);
        const int64_t sparing =
            meetingWallPairsSparingClear(own.rings, heights, own.n, INT64_MAX, mate.rings, counts, 1e-6);
        if (inReach) {
            EXPECT_GT(pairs, 0);
        } else {
            EXPECT_EQ(pairs, 0);
        }
        EXPECT_EQ(sparing, pairs);
    });
}

} // namespace
} // namespace qx
