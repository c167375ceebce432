// The margin-free count of a loop's walls against its mates': a pair of one loop's wall and the other's counts the same
// whichever of the two is the loop counted and whichever its mate, so that the mates' walls left out far from the loop,
// and the marks their flat triangles leave on the corners they share with walls near it, change nothing.
#include "shapes/loops/WallCrossings.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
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

} // namespace
} // namespace qx
