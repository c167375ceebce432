// The margin-free count on rings whose corners weld onto places of their own ring: runs of corners on one place, a
// ring closed to a point, rings repeated. Where every ring keeps places of its own no edge has more than two walls,
// which the count knows without looking at the edges; where the steps on one ring's runs come all together, where a
// ring comes back to a place it left, or where a ring has two places only, an edge has more than two walls and counts.
#include "shapes/loops/WallCrossings.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qx {
namespace {

// Rings of one count of points, one a height from 0 down by one.
struct Stack {
    Array<Point2> rings{0, 32};
    Array<double> heights{0, 8};
    int32_t n = 0;
};

Stack stackOf(std::initializer_list<std::vector<Point2>> rings) {
    Stack s;
    double z = 0;
    for (const std::vector<Point2>& ring : rings) {
        s.n = static_cast<int32_t>(ring.size());
        for (const Point2& p : ring) s.rings.append(p);
        s.heights.append(z);
        z -= 1;
    }
    return s;
}

TEST(WallMeetingsGrid, EdgesWithMoreThanTwoWallsCountWhereverRingsWeld) {
    const Array<Point2> none;
    const Array<int32_t> noCounts;
    const Point2 a(0, 0), b(10, 0), c(5, 8), p(1, 1), q(9, 1), r(5, 7);
    struct Case {
        const char* what;
        Stack stack;
        int64_t pairs; // as the count gave them looking at every edge
    } cases[] = {
        // A triangle over a triangle, each a ring of six corners in runs: the steps on the top ring all come after
        // the first two on the bottom one, so that the band's edge from a to r is four walls'.
        {"steps together", stackOf({{p, q, r, r, r, r}, {a, a, a, b, c, a}, {a, a, a, b, c, a}}), 1},
        // The same runs with the steps taken in turn: every edge is two walls'.
        {"steps in turn", stackOf({{p, p, q, q, r, r}, {a, a, b, b, c, c}, {a, a, b, b, c, c}}), 0},
        // A ring through one place twice (a figure of eight), over itself: the edge across at that place is four
        // walls'.
        {"ring back through a place",
         stackOf({{{0, 0}, {4, 4}, {8, 0}, {4, 0}, {0, 4}, {-4, 0}, {4, 0}},
                  {{0, 0}, {4, 4}, {8, 0}, {4, 0}, {0, 4}, {-4, 0}, {4, 0}}}),
         12},
        // A middle ring of two places: its one edge is four walls'.
        {"ring of two places", stackOf({{a, b, c, c}, {a, a, b, b}, {a, b, c, c}}), 5},
        // A ring closed to a point between two triangles: two fans round it.
        {"point", stackOf({{a, b, c}, {r, r, r}, {a, b, c}}), 0},
        // A ring repeated at its height and a run round the end of the ring.
        {"repeated", stackOf({{a, b, c, a}, {a, b, c, a}, {p, q, r, p}}), 0},
    };
    // The second ring of "repeated" stands at the first's height.
    cases[5].stack.heights[1] = 0;
    test::eachCase(cases, [&](const Case& k) {
        const Stack& s = k.stack;
        EXPECT_EQ(meetingWallPairs(s.rings, s.heights, s.n, 1000, none, noCounts, 1e-6), k.pairs) << k.what;
        EXPECT_EQ(meetingWallPairsSparingClear(s.rings, s.heights, s.n, 1000, none, noCounts, 1e-6), k.pairs) << k.what;
    });
}

// A mate whose corners weld onto the loop's own places shares edges with the loop's walls, and an edge of both loops'
// walls at a ring between two bands is four walls' and counts, however far off the rest of the mate lies (its corners
// there are not welded). A mate near the loop whose corners take places of their own pinches nothing.
TEST(WallMeetingsGrid, MatesOnTheLoopsPlacesPinchItsEdges) {
    const std::vector<Point2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Case {
        const char* what;
        std::vector<Point2> mate;
        int64_t pairs; // as the count gave them looking at every edge
    } cases[] = {
        {"square beside, sharing a side", {{1, 0}, {2, 0}, {2, 1}, {1, 1}}, 13},
        {"long loop sharing a side, its far end far off",
         {{1, 0}, {2, 0}, {3, 0}, {50, 0}, {50, 1}, {3, 1}, {2, 1}, {1, 1}},
         13},
        {"square beside, a thousandth apart", {{1.001, 0}, {2, 0}, {2, 1}, {1.001, 1}}, 0},
        {"long loop a thousandth apart, its far end far off",
         {{1.001, 0}, {2, 0}, {3, 0}, {50, 0}, {50, 1}, {3, 1}, {2, 1}, {1.001, 1}},
         0},
    };
    test::eachCase(cases, [&](const Case& k) {
        const Stack s = stackOf({square, square, square});
        Array<Point2> mateRings(0, 32);
        for (int32_t j = 0; j < 3; ++j)
            for (const Point2& p : k.mate) mateRings.append(p);
        Array<int32_t> counts(0, 1);
        counts.append(static_cast<int32_t>(k.mate.size()));
        EXPECT_EQ(meetingWallPairs(s.rings, s.heights, s.n, 1000, mateRings, counts, 1e-6), k.pairs) << k.what;
        EXPECT_EQ(meetingWallPairsSparingClear(s.rings, s.heights, s.n, 1000, mateRings, counts, 1e-6), k.pairs)
            << k.what;
    });
}

} // namespace
} // namespace qx
