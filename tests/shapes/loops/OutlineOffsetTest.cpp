#include "shapes/loops/OutlineOffset.h"
#include "LoopFixtures.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using namespace qx::looptest;

enum class Op { Sweep, Front };

Ring offset(Op op, const Ring& ring, double d, std::string* out = nullptr) {
    Array<Point2> q(0, 10);
    std::string text = stdoutOf([&] {
        if (op == Op::Sweep)
            offsetOutline(toArray(ring), d, q);
        else
            offsetOutline2(toArray(ring), d, q);
    });
    if (out) *out = text;
    return toRing(q);
}

// A counter-clockwise outline with a step of 0.005 at x = 10: a short edge turning left at (10, 0) and right at
// (10, 0.005).
const Ring kStep = {{0, 0}, {10, 0}, {10, 0.005}, {20, 0.005}, {20, 10}, {0, 10}};

TEST(OutlineOffset, CornerPoints) {
    struct Case {
        const char* what;
        Op op;
        Ring ring;
        double d;
        Ring want;
    } cases[] = {
        {"clockwise square, mitred inwards", Op::Sweep, reversed(square(0, 0, 10, 10)), 1,
         reversed(square(1, 1, 9, 9))},
        {"counter-clockwise square, negative distance inwards, never repaired",
         Op::Sweep,
         square(0, 0, 10, 10),
         -6,
         {{6, 6}, {4, 6}, {4, 4}, {6, 4}}},
        {"sharp right turn beside a short edge: along the long edge only",
         Op::Sweep,
         kStep,
         -0.5,
         {{0.5, 0.5}, {9.5, 0.5}, {10, 0.505}, {19.5, 0.505}, {19.5, 9.5}, {0.5, 9.5}}},
        {"front offset, negative distance: the rule moves to sharp left turns",
         Op::Front,
         kStep,
         -0.5,
         {{0.5, 0.5}, {10, 0.5}, {9.5, 0.505}, {19.5, 0.505}, {19.5, 9.5}, {0.5, 9.5}}},
        // The edge lines skip the zero-length edge.
        {"doubled corner turning right is squared off",
         Op::Sweep,
         {{0, 0}, {0, 10}, {10, 10}, {10, 10}, {10, 0}},
         -1,
         {{-1, -1}, {-1, 11}, {10, 11}, {11, 10}, {11, -1}}},
        {"doubled corner turning left shares its mitre",
         Op::Sweep,
         {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}},
         -1,
         {{1, 1}, {9, 1}, {9, 1}, {9, 9}, {1, 9}}},
        {"every point collides: the ring shrinks to the centroid",
         Op::Sweep,
         reversed(square(0, 0, 10, 10)),
         6,
         {{5, 5}, {5, 5}, {5, 5}, {5, 5}}},
    };
    qx::test::eachCase(cases, [&](Case& c) {
        Ring got = offset(c.op, c.ring, c.d);
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.want[i].x, 1e-9) << c.what << " point " << i;
            EXPECT_NEAR(got[i].y, c.want[i].y, 1e-9) << c.what << " point " << i;
        }
    });
}

TEST(OutlineOffset, ANearlyStraightCornerMovesAlongTheNextEdgeOnly) {
    // Turning by about 0.6 degrees (a . b > 0.9999): no mitre, only the next edge's normal.
    Ring got = offset(Op::Sweep, {{0, 0}, {5, 0}, {10, 0.05}, {10, 10}, {0, 10}}, 0.5);
    Point2 want = Point2(5, 0) - Line2(Point2(5, 0), Point2(10, 0.05)).normal * 0.5;
    EXPECT_EQ(got[1], want);
}

TEST(OutlineOffset, CollidingRunsArePulledBackOntoOnePoint) {
    // A slot 1 wide and 5 deep in the top of a counter-clockwise square: offset outwards by 1, the slot's walls
    // would cross, so the corners at its bottom collapse onto one point just clear of the outline, at its mouth.
    Ring notch = {{0, 0}, {10, 0}, {10, 10}, {5.5, 10}, {5.5, 5}, {4.5, 5}, {4.5, 10}, {0, 10}};
    std::string out;
    Ring got = offset(Op::Sweep, notch, 1, &out);
    ASSERT_EQ(got.size(), notch.size());
    EXPECT_EQ(got[4], got[5]);
    EXPECT_NEAR(got[4].x, 4.5, 1e-12);
    EXPECT_NEAR(got[4].y, 11, 0.002);
    int32_t k;
    EXPECT_FALSE(findCollision(got[4], toArray(notch), 0.999, k));
    EXPECT_EQ(out, "");
}

TEST(OutlineOffset, EdgeHelpers) {
    Array<Point2> P = toArray({{0, 0}, {10, 0}, {10, 0}, {10, 10}});
    Line2 prev = prevEdgeLine(3, P), next = nextEdgeLine(1, P);
    EXPECT_EQ(prev.origin, Point2(10, 0));
    EXPECT_EQ(prev.direction, Point2(0, 10));
    EXPECT_EQ(next.origin, Point2(10, 0));
    EXPECT_EQ(next.direction, Point2(0, 10));
    EXPECT_EQ(prevEdgeLine(2, P).direction, Point2(10, 0));

    struct Case {
        Point2 x;
        int32_t edge;
        bool near;
    } cases[] = {
        {{5, 0.5}, 0, true},                          // beside the edge
        {{5, 1.5}, 0, false},                         // too far
        {{-0.5, 0.5}, 0, true},                       // before its start: distance to the start point 0.707
        {{-0.8, 0.8}, 0, false}, {{10, 0}, 1, false}, // zero-length edge never collides
    };
    for (const Case& c : cases) EXPECT_EQ(pointNearEdge(c.x, P, 1.0, c.edge), c.near) << c.x.x << "," << c.x.y;

    Point2 R;
    int32_t edge = -1;
    pullBack(Point2(5, 5), Point2(5, 0.5), P, 1.0, R, edge);
    EXPECT_EQ(edge, 1); // edge 0, recorded as its index + 1
    EXPECT_NEAR(R.y, 1.0, 0.01);
    EXPECT_GE(R.y, 1.0);
}

} // namespace
} // namespace qx
