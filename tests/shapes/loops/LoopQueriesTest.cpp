/*
 * Checks the questions a PolyShape2 answers about its loops (containment, orientation, nesting)
 * and the ways it cuts them (by a line, by a grid, at crossings). Shapes are built from short
 * point lists, so records are numbered in the order the points are written, and loops are read
 * back with loopsOf for comparison. Some tests cut a link with setNext to make an open chain, then
 * expect both a failure result and an exact diagnostic text. The last test checks that normals
 * stay matched to vertices when a cut adds a point.
 */
#include "LoopFixtures.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using namespace qx::looptest;

// The diamond (1,0), (2,1), (1,2), (0,1) and a probe point appended as a loop of its own.
int32_t containsProbe(const Ring& ring, Point2 probe, std::string* out = nullptr) {
    // The ring takes records 0 to n - 1, so the probe's one-point loop is record n. The query
    // takes the probe's vertex number, which is read from that record.
    PolyShape2 s = shapeOf({ring, {probe}});
    int32_t v = s.record(static_cast<int32_t>(ring.size())).vertexID;
    int32_t r = 0;
    std::string text = diagnosticsOf([&] { r = s.loopContainsPoint(0, v); });
    if (out) *out = text;
    return r;
}

// An edge counts at its lower end but not at its upper end. A probe level with the square's bottom
// therefore meets both side edges and is inside, while one level with the top meets neither. At
// the diamond's corner (2, 1) only the edge going up from it counts, so the corner is one crossing
// and not two.
TEST(LoopQueries, ContainmentFollowsTheHalfOpenCrossingRule) {
    Ring sq = square(0, 0, 2, 2);
    Ring diamond = {{1, 0}, {2, 1}, {1, 2}, {0, 1}};
    struct Case {
        const char* what;
        const Ring& ring;
        Point2 p;
        int32_t inside;
    } cases[] = {
        {"centre", sq, {1, 1}, 1},
        {"outside right", sq, {3, 1}, 0},
        {"on the top edge", sq, {1, 2}, 0},
        {"on the bottom edge", sq, {1, 0}, 1},
        {"level with the diamond's side corners", diamond, {1, 1}, 1},
        {"level with a corner, outside", diamond, {-1, 1}, 0},
        {"level with the bottom corner", diamond, {1, 0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(containsProbe(c.ring, c.p), c.inside) << c.what;
}

TEST(LoopQueries, DisagreeingCrossingCountsAnswerOutsideWithADiagnostic) {
    // An open chain walked as a loop crosses the probe's line once on the left and never on the right.
    PolyShape2 s = shapeOf({{{0, 0}, {1, 1}, {0, 2}}, {{5, 1}}});
    s.setNext(2, -1);
    std::string out;
    // Starts at 1 so that the 0 expected below can only come from the call.
    int32_t r = 1;
    out = diagnosticsOf([&] { r = s.loopContainsPoint(0, s.record(3).vertexID); });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(out, "PolyShape2::loopContainsPoint exception:\nright_crossings 0 left_crossings 1\n");
}

TEST(LoopQueries, OrientationAndReversal) {
    PolyShape2 s = shapeOf({square(0, 0, 1, 1), reversed(square(0, 0, 1, 1))});
    EXPECT_FALSE(s.isClockwise(0));
    EXPECT_TRUE(s.isClockwise(4));
    s.reverseLoop(0);
    EXPECT_TRUE(s.isClockwise(0));
    // Reversal turns the links round and leaves the records in place: record 0 led to 1 and now
    // leads to 3.
    EXPECT_EQ(s.record(0).next, 3);
    EXPECT_EQ(s.record(1).next, 0);
    // A single point encloses no area and counts as not clockwise.
    EXPECT_FALSE(shapeOf({{{1, 1}}}).isClockwise(0));
}

// loopNesting does two things: it reports each loop's depth and turns the loops to match, even
// depths counter-clockwise and odd ones clockwise. Some inputs are given the wrong way round, so
// the orientation checked below comes from the call and not from the fixture.
TEST(LoopQueries, NestingOrientsOutlinesCounterClockwiseAndHolesClockwise) {
    struct Case {
        const char* what;
        Rings rings;
        std::vector<int32_t> depths;
    } cases[] = {
        {"square in square", {square(0, 0, 10, 10), square(2, 2, 8, 8)}, {0, 1}},
        {"side by side", {square(0, 0, 1, 1), reversed(square(2, 0, 3, 1))}, {0, 0}},
        {"island in a hole", {reversed(square(0, 0, 10, 10)), square(1, 1, 9, 9), square(3, 3, 4, 4)}, {0, 1, 2}},
    };
    qx::test::eachCase(cases, [&](Case& c) {
        PolyShape2 s = shapeOf(c.rings);
        Array<int32_t> starts(0, 10), depths(0, 10);
        diagnosticsOf([&] { s.loopNesting(starts, depths); });
        ASSERT_EQ(depths.count(), static_cast<int32_t>(c.depths.size())) << c.what;
        for (int32_t l = 0; l < depths.count(); ++l) {
            EXPECT_EQ(depths[l], c.depths[l]) << c.what << " loop " << l;
            // starts[l] is a record of loop l, in step with depths[l].
            EXPECT_EQ(s.isClockwise(starts[l]), depths[l] % 2 == 1) << c.what << " loop " << l;
        }
    });
}

// Clips one ring and returns the loops that result. The clipper's return value and its diagnostics
// are handed out only where the caller passes a place for them.
Rings clipped(const Ring& ring, Point2 a, Point2 b, int32_t* result = nullptr, std::string* out = nullptr) {
    PolyShape2 s = shapeOf({ring});
    int32_t r = 0;
    std::string text = diagnosticsOf([&] { r = s.clipByLine(Line2(a, b)); });
    if (result) *result = r;
    if (out) *out = text;
    return loopsOf(s);
}

// The two triangles have six corners between them over four vertices: the pieces share (1, 0) and
// (1, 2) instead of getting copies.
TEST(LoopClipping, DiamondFallsIntoTwoTrianglesAtItsCorners) {
    PolyShape2 s = shapeOf({{{1, 0}, {2, 1}, {1, 2}, {0, 1}}});
    EXPECT_EQ(s.clipByLine(Line2(Point2(1, 0), Point2(1, 1))), 0);
    EXPECT_EQ(s.vertexCount(), 4); // both crossings on existing corners
    Rings loops = loopsOf(s);
    Rings want = {{{1, 0}, {2, 1}, {1, 2}}, {{1, 2}, {0, 1}, {1, 0}}};
    EXPECT_EQ(loops, want);
}

// An edge lying along the line is no crossing, so the first square must come back as one loop with
// its four corners. The second falls into two rectangles of area 2 with four corners each.
TEST(LoopClipping, CutsAcrossEdgesOrLeavesLoopsAlone) {
    struct Case {
        const char* what;
        Ring ring;
        Point2 a, b;
        Rings want;
    } cases[] = {
        {"square on the non-positive side, one edge on the line",
         square(0, 0, 1, 1),
         {0, 0},
         {0, 1},
         {square(0, 0, 1, 1)}},
        {"square cut through its middle",
         square(0, 0, 2, 2),
         {1, 0},
         {1, 1},
         {{{0, 0}, {1, 0}, {1, 2}, {0, 2}}, {{1, 0}, {2, 0}, {2, 2}, {1, 2}}}},
    };
    qx::test::eachCase(cases, [&](Case& c) {
        int32_t r = -1;
        Rings got = clipped(c.ring, c.a, c.b, &r);
        EXPECT_EQ(r, 0) << c.what;
        // Compare areas and loop counts; the start corner of each piece is the clipper's own business.
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(signedArea(got[i]), signedArea(c.want[i]), 1e-12) << c.what;
            EXPECT_EQ(got[i].size(), c.want[i].size()) << c.what;
        }
    });
}

TEST(LoopClipping, UnpairedCutsAreReported) {
    // An open chain crosses the line once.
    PolyShape2 s = shapeOf({{{0, 0}, {2, 0}, {2, 1}}});
    // With its closing edge the triangle would cross x = 1 a second time, at (1, 0.5). Without it
    // the cut at (1, 0) has no partner to join up with.
    s.setNext(2, -1);
    int32_t r = 0;
    std::string out = diagnosticsOf([&] { r = s.clipByLine(Line2(Point2(1, 0), Point2(1, 1))); });
    EXPECT_EQ(r, -1);
    EXPECT_EQ(out, "exception:  number of cuts sites differs in 2d clip.\n");
}

// The rectangle spans x from 5 to 25 and y from 5 to 15. Lines at x = 10 and 20 make three
// columns, and y = 10 makes two rows of them, six pieces. The area stays 20 * 10 = 200 whatever
// the step.
TEST(LoopClipping, GridCutsAlongEveryLineOverTheShape) {
    struct Case {
        const char* what;
        Point2 step;
        size_t loops;
    } cases[] = {
        {"no step draws no lines", {0, 0}, 1},
        {"vertical lines at 10 and 20 (0 finds nothing)", {10, 0}, 3},
        {"both axes", {10, 10}, 6},
    };
    for (const Case& c : cases) {
        PolyShape2 s = shapeOf({square(5, 5, 25, 15)});
        EXPECT_EQ(s.cutByGrid(c.step, Point2(0, 0), false), 0) << c.what;
        Rings loops = loopsOf(s);
        EXPECT_EQ(loops.size(), c.loops) << c.what;
        EXPECT_NEAR(signedArea(loops), 200, 1e-9) << c.what;
    }
    PolyShape2 s = shapeOf({square(5, 5, 25, 15)});
    // The last argument asks for new corners where the grid lines meet the edges, without
    // separating the pieces.
    EXPECT_EQ(s.cutByGrid(Point2(10, 10), Point2(0, 0), true), 0);
    Rings loops = loopsOf(s);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 4u + 6u); // split only: x = 10 and 20 on two edges each, y = 10 on two
}

} // namespace
} // namespace qx

namespace qx {
namespace {

using namespace qx::looptest;

TEST(LoopClipping, SplitPointsCarryInterpolatedNormals) {
    // The bottom edge runs from (0,0) with normal (0,-1) to (4,0) with normal (1,0); split at x = 1 it gets
    // 0.75 (0,-1) + 0.25 (1,0), not renormalised.
    Array<Point2> normals = toArray({{0, -1}, {1, 0}, {1, 0}, {-1, 0}});
    struct Case {
        const char* what;
        int op; // 0 clip, 1 split only, 2 crossing split
    } cases[] = {{"clip", 0}, {"split only", 1}, {"crossing", 2}};
    // Each operation starts from a fresh square, since it changes the shape it works on.
    qx::test::eachCase(cases, [&](const Case& c) {
        PolyShape2 s;
        s.addLoop(toArray(square(0, 0, 4, 4)), normals);
        Line2 line(Point2(1, 0), Point2(1, 1));
        if (c.op == 0) {
            EXPECT_EQ(s.clipByLine(line), 0);
        }
        if (c.op == 1) s.splitByLine(line);
        if (c.op == 2) {
            // The triangle's edge from (1, 1) to (1, -1) crosses the square's bottom edge at (1,
            // 0), the point the other two operations make with the line. This loop comes without
            // normals, yet the count below must still match the vertices.
            s.addLoop(toArray({{1, -1}, {2, -1}, {1, 1}}), Array<Point2>(0, 10));
            s = splitIntersections(std::move(s));
        }
        ASSERT_EQ(s.normalCount(), s.vertexCount()) << c.what;
        int32_t v = -1;
        // The new vertex's number depends on the operation, so it is looked up by position.
        for (int32_t i = 0; i < s.vertexCount(); ++i)
            if (s.vertex(i) == Point2(1, 0)) v = i;
        ASSERT_GE(v, 0) << c.what;
        EXPECT_NEAR(s.normal(v).x, 0.25, 1e-12) << c.what;
        EXPECT_NEAR(s.normal(v).y, -0.75, 1e-12) << c.what;
    });
}

} // namespace
} // namespace qx
