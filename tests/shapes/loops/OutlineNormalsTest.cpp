/*
 * Checks the normals worked out for closed outlines and the treatment of spikes that relies on
 * doubled corner points. The normals are compared between two functions that must agree exactly,
 * and are checked again on a shape rebuilt from point loops. The spike tests build a shape, call
 * treatSpikes with an angle limit in degrees and a length, and compare the loops read back.
 */
#include "LoopFixtures.h"
#include "shapes/loops/OutlineOffset.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using namespace qx::looptest;

// A failed size check leaves only this helper, not the test that called it. It still keeps the
// loop from indexing past the shorter ring.
void expectNear(const Ring& got, const Ring& want, const char* what, double tol = 1e-9) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tol) << what << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << what << " point " << i;
    }
}

// A corner's normal is the unit bisector of its two edges' normals, so a right angle gives
// components of sqrt(0.5). Where the path turns straight back, the normals (0, -1) and (0, 1)
// cancel, and the result is the zero vector.
TEST(OutlineNormals, BisectCornersAwayFromTheFilledSide) {
    const double h = std::sqrt(0.5);
    struct Case {
        const char* what;
        Ring ring;
        Ring normals;
    } cases[] = {
        {"counter-clockwise unit square", square(0, 0, 1, 1), {{-h, -h}, {h, -h}, {h, h}, {-h, h}}},
        {"clockwise square points inwards", reversed(square(0, 0, 1, 1)), {{h, -h}, {-h, -h}, {-h, h}, {h, h}}},
        // The zero-length edge adds nothing: each copy takes the perpendicular of its other edge.
        {"repeated corner", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, {{-h, -h}, {0, -1}, {1, 0}, {h, h}, {-h, h}}},
        {"edges turning back on each other", {{0, 0}, {1, 0}, {0, 0}, {-1, 0}}, {{0, -1}, {0, 0}, {0, 1}, {0, 0}}},
    };
    for (Case& c : cases) {
        Array<Point2> n(0, 10), m(0, 10);
        computeLoopNormals(toArray(c.ring), n);
        expectNear(toRing(n), c.normals, c.what);
        closedOutlineNormals(toArray(c.ring), m);
        // Compared without tolerance: both functions must give identical values.
        EXPECT_EQ(n, m) << c.what;
    }
}

TEST(OutlineNormals, FillShapeRebuildsLoopsWithNormals) {
    PolyShape2 s = shapeOf({square(0, 0, 1, 1), {{5, 5}, {6, 5}, {6, 6}}});
    s.removeRecord(2); // a deleted record inside the first loop ends the read
    PointLoops pl;
    // Reading is all or nothing: the intact triangle is not kept either once the first loop has
    // failed.
    EXPECT_EQ(pl.fromShape(s), -1);
    EXPECT_EQ(pl.loops.count(), 0);

    PointLoops good(shapeOf({square(0, 0, 1, 1), {{5, 5}, {6, 5}, {6, 6}}}));
    PolyShape2 t;
    good.fillShape(t);
    EXPECT_EQ(t.recordCount(), 7);
    EXPECT_EQ(t.normalCount(), 7);
    // Vertex 2 is the square's corner (1, 1), whose normal points along the diagonal.
    EXPECT_NEAR(t.normal(2).x, std::sqrt(0.5), 1e-12);
}

// A thin counter-clockwise wedge whose tip (10, 0.5) is doubled: the edges meet at about 5.7 degrees.
const Ring kWedge = {{0, 0}, {10, 0.5}, {10, 0.5}, {0, 1}};

TEST(OutlineNormals, SpikesAreCutBackToAShortFlatEdge) {
    // Unit vectors along the edge into the tip and along the edge out of it. The cut points P1 and
    // P2 lie 1 from the tip on those edges, matching the length passed to treatSpikes below, and
    // each is expected twice, as a doubled corner.
    Point2 u = Point2(10, 0.5).normalized(), w = Point2(-10, 0.5).normalized();
    Point2 P1 = Point2(10, 0.5) - u, P2 = Point2(10, 0.5) + w;
    struct Case {
        const char* what;
        Ring ring;
        double angle;
        Rings want;
    } cases[] = {
        {"sharp tip", kWedge, 30, {{{0, 0}, P1, P1, P2, P2, {0, 1}}}},
        {"tip wider than the limit", kWedge, 5, {kWedge}},
        {"tip on the last and first point is cut once",
         {{10, 0.5}, {0, 1}, {0, 0}, {10, 0.5}},
         30,
         {{{0, 1}, {0, 0}, P1, P1, P2, P2}}},
        {"right turn never", reversed(kWedge), 179, {reversed(kWedge)}},
        {"three points are never treated", {{0, 0}, {10, 0.5}, {0, 1}}, 179, {{{0, 0}, {10, 0.5}, {0, 1}}}},
        {"angle 0 without doubled points", square(0, 0, 1, 1), 0, {square(0, 0, 1, 1)}},
        // Antiparallel edges meet at exactly 0 degrees, the limit itself.
        {"needle exactly at the limit",
         {{0, 0}, {10, 0}, {10, 0}, {0, 0.0}, {-5, -5}},
         0,
         {{{0, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {0, 0}, {-5, -5}}}},
    };
    qx::test::eachCase(cases, [&](Case& c) {
        PolyShape2 s = shapeOf({c.ring});
        s.treatSpikes(c.angle, 1.0);
        Rings got = loopsOf(s);
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) expectNear(got[i], c.want[i], c.what);
        // Cutting a tip adds points, and each of them needs a normal too.
        EXPECT_EQ(s.normalCount(), s.vertexCount()) << c.what;
    });
}

TEST(OutlineNormals, ClutterRoundATipIsRemovedFirst) {
    // Points within 0.25 of the tip on either side go before the tip is cut.
    PolyShape2 s = shapeOf({{{0, 0}, {9.9, 0.495}, {10, 0.5}, {10, 0.5}, {9.9, 0.505}, {0, 1}}});
    s.treatSpikes(30, 1.0);
    Rings got = loopsOf(s);
    ASSERT_EQ(got.size(), 1u);
    // The two points about 0.1 from the tip go, and the doubled tip is replaced by two doubled cut
    // points: 6 - 2 - 2 + 4 = 6.
    EXPECT_EQ(got[0].size(), 6u);
}

TEST(OutlineNormals, TreatSpikesRestartsLoopsAtTheirLowestRecord) {
    PolyShape2 s = shapeOf({square(0, 0, 2, 2)});
    s.setNext(3, 1); // the loop now runs 1, 2, 3 and record 0 leads into it
    s.removeRecord(0);
    // A limit of 0 degrees leaves the right-angled corners alone, so the call changes only where
    // the loop starts: at record 1, the lowest one left in it.
    s.treatSpikes(0, 1.0);
    Rings got = loopsOf(s);
    ASSERT_EQ(got.size(), 1u);
    expectNear(got[0], {{2, 0}, {2, 2}, {0, 2}}, "restarted");
}

} // namespace
} // namespace qx
