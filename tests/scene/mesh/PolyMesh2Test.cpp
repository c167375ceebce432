/*
 * Tests the plane outlines of PolyMesh2: measuring them, finding the nearest point or parameter,
 * taking the points of a span, and removing or clearing polygons. Parameters run from 0 to 1 as a
 * share of the measured length, so measurePolygon has to come before nearestParameter, which fails
 * on an outline that was not measured. nearestPoint works from the corners alone and needs no such
 * call.
 */
#include "scene/mesh/PolyMesh2.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qx {
namespace {

// Adds one outline polygon through the given points with the given corner normals (or (0, 1) each).
int32_t addOutline(PolyMesh2& mesh, const std::vector<Point2>& points, int32_t kind = 2,
                   std::vector<Point2> normals = {}) {
    // Each outline gets vertices and normals of its own, even where points coincide, so the
    // polygons in one mesh share nothing.
    std::vector<int32_t> v, n;
    for (size_t k = 0; k < points.size(); ++k) {
        v.push_back(mesh.addVertex(points[k]));
        n.push_back(mesh.addNormal(k < normals.size() ? normals[k] : Point2(0, 1)));
    }
    int32_t count = static_cast<int32_t>(v.size());
    return mesh.addPolygon(kind, 0, count, v.data(), 0, nullptr, count, n.data());
}

TEST(PolyMesh2, MeasuringLeavesOutTheClosingEdgeAndKindThree) {
    PolyMesh2 mesh;
    int32_t open = addOutline(mesh, {{0, 0}, {3, 0}, {3, 4}});
    int32_t skipped = addOutline(mesh, {{0, 0}, {3, 0}, {3, 4}}, PolyMesh2::kUnmeasuredKind);
    int32_t single = addOutline(mesh, {{5, 5}});
    for (int32_t i = 0; i < mesh.polygonCount() + 2; ++i) mesh.measurePolygon(i); // past the end does nothing
    // The two edges give 3 + 4 = 7; the closing edge from (3, 4) back to (0, 0) would add 5 and
    // make it 12.
    EXPECT_EQ(mesh.polygon(open).length, 7.0);
    EXPECT_EQ(mesh.polygon(skipped).length, 0.0);
    EXPECT_EQ(mesh.polygon(single).length, 0.0);

    Box2 box = mesh.polygonBounds(open);
    EXPECT_EQ(box.x, Range(0, 3));
    EXPECT_EQ(box.y, Range(0, 4));
    // A polygon without corners is allowed, and its bounds are an empty range instead of a box
    // around the origin.
    int32_t none = mesh.addPolygon(0, 0, 0, nullptr, 0, nullptr, 0, nullptr);
    EXPECT_TRUE(mesh.polygonBounds(none).x.isEmpty());
}

TEST(PolyMesh2, PointSegmentDistance) {
    struct Case {
        Point2 q, a, b;
        // The parameter t is held between 0 and 1. For (13, 4) the nearest point is the end (10,
        // 0), so t is 1 and the offset (3, 4) gives the distance 5.
        double distance, t;
    } cases[] = {
        {{5, 1}, {0, 0}, {10, 0}, 1, 0.5},
        {{-2, 0}, {0, 0}, {10, 0}, 2, 0},
        {{13, 4}, {0, 0}, {10, 0}, 5, 1},
        // 0.01 long (squared 0.0001): the segment counts as its start point.
        {{1, 0}, {0, 0}, {0.01, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1, which no case expects, shows that the call really writes t.
        double t = -1;
        EXPECT_DOUBLE_EQ(pointSegmentDistance(c.q, c.a, c.b, &t), c.distance);
        EXPECT_DOUBLE_EQ(t, c.t);
    }
}

TEST(PolyMesh2, NearestPointInterpolatesTheCornerNormals) {
    PolyMesh2 mesh;
    int32_t i = addOutline(mesh, {{0, 0}, {10, 0}}, 2, {{0, 1}, {1, 1}});
    Point2 point, normal;
    ASSERT_EQ(mesh.nearestPoint(i, Point2(5, 3), &point, &normal), 0);
    EXPECT_EQ(point, Point2(5, 0));
    // Half-way along the segment the normals (0, 1) and (1, 1) mix to (0.5, 1), which is then
    // brought to unit length.
    Point2 expected = Point2(0.5, 1).normalized();
    EXPECT_DOUBLE_EQ(normal.x, expected.x);
    EXPECT_DOUBLE_EQ(normal.y, expected.y);

    // A point before the start is held at the first vertex and gets that corner's normal unmixed.
    ASSERT_EQ(mesh.nearestPoint(i, Point2(-4, 0), &point, &normal), 0);
    EXPECT_EQ(point, Point2(0, 0));
    EXPECT_EQ(normal, Point2(0, 1));

    int32_t three = addOutline(mesh, {{0, 0}, {10, 0}}, PolyMesh2::kUnmeasuredKind);
    EXPECT_EQ(mesh.nearestPoint(three, Point2(5, 3), &point, &normal), -1);
    // A single vertex has no segment to be near to, so the search fails as it does for the
    // unmeasured kind.
    int32_t lone = addOutline(mesh, {{1, 1}});
    EXPECT_EQ(mesh.nearestPoint(lone, Point2(5, 3), &point, &normal), -1);
}

TEST(PolyMesh2, NearestParameterAndTheEarlierOfTwoEqualSegments) {
    PolyMesh2 mesh;
    int32_t i = addOutline(mesh, {{0, 0}, {10, 0}, {20, 0}});
    mesh.measurePolygon(i);
    double t = -1;
    ASSERT_EQ(mesh.nearestParameter(i, Point2(15, 2), &t), 0);
    // The nearest point is (15, 0), and 15 of the total length 20 is 0.75.
    EXPECT_DOUBLE_EQ(t, 0.75);
    // (10, 5) is 5 from both segments' shared end: the first segment wins, giving its end.
    ASSERT_EQ(mesh.nearestParameter(i, Point2(10, 5), &t), 0);
    EXPECT_DOUBLE_EQ(t, 0.5);

    int32_t v = addOutline(mesh, {{0, 10}, {0, 0}, {10, 0}}, 2, {{1, 0}, {1, 1}, {0, 1}});
    Point2 p, n;
    ASSERT_EQ(mesh.nearestPoint(v, Point2(3, 3), &p, &n), 0);
    EXPECT_EQ(p, Point2(0, 3)); // equally near both legs: the earlier leg

    int32_t unmeasured = addOutline(mesh, {{0, 0}, {1, 0}});
    EXPECT_EQ(mesh.nearestParameter(unmeasured, Point2(0, 0), &t), -1);
}

TEST(PolyMesh2, SpanPointsBetweenTwoParameters) {
    PolyMesh2 mesh;
    int32_t i = addOutline(mesh, {{0, 0}, {10, 0}, {20, 0}});
    mesh.measurePolygon(i);
    struct Case {
        // Both bounds are shares of the length 20: 0.25 is x = 5 and 0.75 is x = 15, and the
        // vertex at 10 between them is included. Equal bounds on a vertex give that point twice,
        // as start and as end.
        double from, to;
        std::vector<Point2> points;
    } cases[] = {
        {0.25, 0.75, {{5, 0}, {10, 0}, {15, 0}}},
        {0.0, 1.0, {{0, 0}, {10, 0}, {20, 0}}},
        // Past the end the walk stops at the last vertex, which then also stands for the end point.
        {0.9, 1.5, {{18, 0}, {20, 0}, {20, 0}}},
        {0.1, 0.2, {{2, 0}, {4, 0}}},
        {0.5, 0.5, {{10, 0}, {10, 0}}},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        Array<Point2> out;
        ASSERT_EQ(mesh.spanPoints(i, c.from, c.to, out), 0);
        std::vector<Point2> got(out.begin(), out.end());
        EXPECT_EQ(got, c.points) << c.from << ".." << c.to;
    });
    Array<Point2> out;
    // No polygon has index 7; the call fails and leaves the array empty.
    EXPECT_EQ(mesh.spanPoints(7, 0, 1, out), -1);
    EXPECT_EQ(out.count(), 0);
}

TEST(PolyMesh2, ClearKeepsStorageAndRemoveMovesRecordsDown) {
    PolyMesh2 mesh;
    addOutline(mesh, {{0, 0}, {1, 0}});
    addOutline(mesh, {{0, 0}, {2, 0}, {2, 2}});
    addOutline(mesh, {{5, 5}, {6, 6}});
    mesh.removePolygon(0);
    ASSERT_EQ(mesh.polygonCount(), 2);
    // Only the second outline had three corners, so this count shows that it moved down to index
    // 0.
    EXPECT_EQ(mesh.polygon(0).vertexList.count(), 3);
    mesh.clear();
    EXPECT_EQ(mesh.polygonCount() + mesh.vertexCount() + mesh.normalCount() + mesh.uvCount(), 0);
    int32_t v[] = {0};
    int32_t i = mesh.addPolygon(1, 5, 1, v, 0, nullptr, 0, nullptr);
    int32_t kind, section, nV, nUV, nN, out[4];
    // One buffer serves all three lists because only the counts are looked at afterwards.
    mesh.getPolygon(i, &kind, &section, &nV, out, &nUV, out, &nN, out);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(section, 5);
    EXPECT_EQ(nV, 1);
    // The outlines before the clear had normals; a record that reused their storage must not show
    // them again.
    EXPECT_EQ(nUV + nN, 0);
}

} // namespace
} // namespace qx
