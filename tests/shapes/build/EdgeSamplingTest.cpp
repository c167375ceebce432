#include "shapes/build/EdgeSampling.h"

#include "scene/core/Diagnostics.h"
#include "tests/shapes/build/BuildFixtures.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

using namespace test;

struct Sampled {
    int32_t result;
    SweepRecord record;
};

Sampled sample(const InputProfile2& input, int32_t curve, const MtlIntervalSet* set, EdgeSampling how = {}) {
    PolyMesh2 flat;
    // A wide crease angle keeps the polyline corners single.
    input.flatten(0.5, 179, flat);
    Sampled s;
    s.result = sampleEdgeCurve(&flat, curve, &input, set, how, s.record);
    return s;
}

TEST(EdgeSampling, StraightProfileScalesToFractions) {
    InputProfile2 p;
    straightProfile(p);
    Sampled s = sample(p, 0, nullptr);
    ASSERT_EQ(s.result, 0);
    ASSERT_EQ(s.record.points.count(), 2);
    EXPECT_EQ(s.record.points[0], Point2(0, 0));
    EXPECT_EQ(s.record.points[1], Point2(0, 1));
    EXPECT_EQ(s.record.v[0], 1);
    EXPECT_EQ(s.record.v[1], 0);
    EXPECT_EQ(s.record.materials[0], 0);
    EXPECT_EQ(s.record.materials[1], 0);
}

TEST(EdgeSampling, EndsNearTheCapCornersMeetThem) {
    struct Case {
        Point2 first, last;         // profile units
        Point2 wantFirst, wantLast; // fractions
    } cases[] = {
        // As stored for "Basic, Flat Sides" and "Basic, Highlight Edges": a hairline off the caps.
        {{0, 0.0049}, {0, 99.996101}, {0, 0}, {0, 1}},
        {{0, 0.0024}, {0.0044, 99.999496}, {0, 0}, {0, 1}},
        {{-0.009, 0.009}, {0.009, 100.009}, {0, 0}, {0, 1}},
        // Farther off, the end is the profile's own.
        {{0, 0.02}, {0.02, 100}, {0, 0.0002}, {0.0002, 1}},
        {{0, -0.05}, {0, 99.9}, {0, -0.0005}, {0, 0.999}},
    };
    for (const Case& c : cases) {
        InputProfile2 p;
        addPolyline(p, {c.first, {0, 50}, c.last});
        Sampled s = sample(p, 0, nullptr);
        ASSERT_EQ(s.record.points.count(), 3);
        const Point2 &first = s.record.points[0], &last = s.record.points[2];
        EXPECT_NEAR(first.x, c.wantFirst.x, 1e-15) << c.first.x << " " << c.first.y;
        EXPECT_NEAR(first.y, c.wantFirst.y, 1e-15) << c.first.x << " " << c.first.y;
        EXPECT_NEAR(last.x, c.wantLast.x, 1e-15) << c.last.x << " " << c.last.y;
        EXPECT_NEAR(last.y, c.wantLast.y, 1e-15) << c.last.x << " " << c.last.y;
        // A snapped end lies on the cap exactly, not merely near it.
        if (c.wantFirst == Point2(0, 0)) {
            EXPECT_EQ(first, c.wantFirst);
        }
        if (c.wantLast == Point2(0, 1)) {
            EXPECT_EQ(last, c.wantLast);
        }
    }
}

TEST(EdgeSampling, FlatEndsGetARimPoint) {
    InputProfile2 p;
    // Leaves the axis running outwards, comes back to it running inwards.
    addPolyline(p, {{0, 0}, {20, 0}, {20, 100}, {0, 100}});
    Sampled s = sample(p, 0, nullptr);
    ASSERT_EQ(s.record.points.count(), 6);
    EXPECT_NEAR(s.record.points[1].x, 0.02, 1e-12);
    EXPECT_EQ(s.record.points[1].y, 0);
    EXPECT_NEAR(s.record.points[4].x, 0.02, 1e-12);
    EXPECT_EQ(s.record.points[4].y, 1);
}

TEST(EdgeSampling, EachCurveJudgesItsOwnEnds) {
    InputProfile2 p;
    addPolyline(p, {{0, 0}, {0, 50}});             // starts straight down
    addPolyline(p, {{0, 50}, {30, 50}, {0, 100}}); // starts flat outwards
    EXPECT_EQ(sample(p, 0, nullptr).record.points.count(), 2);
    EXPECT_EQ(sample(p, 1, nullptr).record.points.count(), 4);
}

TEST(EdgeSampling, MeshingSplitsLongSegments) {
    InputProfile2 p;
    straightProfile(p);
    // Depth 12: the straight side is 12 units long; at 5 units it becomes three pieces.
    struct Case {
        double length, depth;
        int32_t points;
    } cases[] = {{5, 12, 4}, {0, 12, 2}, {-1, 12, 2}, {12, 12, 2}, {3, 12, 6}};
    qx::test::eachCase(cases, [&](const Case& c) {
        Sampled s = sample(p, 0, nullptr, EdgeSampling{c.length, c.depth, 1});
        ASSERT_EQ(s.record.points.count(), c.points) << c.length;
        for (int32_t i = 0; i < c.points; ++i) EXPECT_NEAR(s.record.points[i].y, double(i) / (c.points - 1), 1e-12);
    });
}

TEST(EdgeSampling, IntervalsSplitTheBands) {
    InputProfile2 p;
    straightProfile(p);
    MtlIntervalSet set(0);
    set.splitAt(0.5);
    set.setMaterial(1, 3);
    Sampled s = sample(p, 0, &set);
    ASSERT_EQ(s.result, 0);
    ASSERT_EQ(s.record.points.count(), 3);
    EXPECT_EQ(s.record.points[1], Point2(0, 0.5));
    EXPECT_EQ(s.record.v[1], 0.5);
    const int32_t materials[3] = {0, 3, 3};
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(s.record.materials[i], materials[i]) << i;
}

TEST(EdgeSampling, LongCurvesAreReadWhole) {
    PolyMesh2 flat;
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 5000; ++i) ids.push_back(flat.addVertex(Point2(0, i * 0.02)));
    flat.addPolygon(2, 0, 5000, ids.data(), 0, nullptr, 0, nullptr);
    SweepRecord r;
    ASSERT_EQ(sampleEdgeCurve(&flat, 0, nullptr, nullptr, {}, r), 0);
    ASSERT_EQ(r.points.count(), 5000);
    EXPECT_NEAR(r.points.fromEnd(0)->y, 0.9998, 1e-12);
}

TEST(EdgeSampling, FailuresAndClosedCurves) {
    SweepRecord r;
    DiagnosticsCapture capture;
    EXPECT_EQ(sampleEdgeCurve(nullptr, 0, nullptr, nullptr, {}, r), -1);
    EXPECT_EQ(capture.output(), "bad sweep profile (1)!\n");

    // A closed curve is closed once: its last point comes back to the first.
    InputProfile2 p;
    addPolyline(p, {{0, 0}, {10, 50}, {0, 100}, {-10, 50}, {0, 0}}, true);
    Sampled s = sample(p, 0, nullptr);
    ASSERT_GE(s.record.points.count(), 5);
    EXPECT_EQ(*s.record.points.fromEnd(0), s.record.points[0]);
    EXPECT_NE(*s.record.points.fromEnd(1), s.record.points[0]);
    // A curve index past the flattened curves samples nothing.
    EXPECT_EQ(sample(p, 3, nullptr).record.points.count(), 0);
}

// A round profile's samples as flattened: its back half runs the other way and lands a unit in the last place beside
// the front's mirror image. backMiddle is the x of the back's middle point (4.3170370370370375 as flattened).
InputProfile2 flattenedRoundProfile(double backMiddle) {
    InputProfile2 p;
    addPolyline(p, {{0, 0},
                    {1.3287037037037035, 0.17870370370370367},
                    {4.3170370370370366, 2.4770370370370371},
                    {5, 5},
                    {5, 95},
                    {backMiddle, 97.522962962962993},
                    {1.3287037037037042, 99.821296296296296},
                    {0, 100}});
    return p;
}

TEST(EdgeSampling, MirroredPointsShareTheFrontOffset) {
    // Each back point takes the offset of the front point it mirrors, bit for bit.
    const Sampled s = sample(flattenedRoundProfile(4.3170370370370375), 0, nullptr);
    ASSERT_EQ(s.result, 0);
    const Array<Point2>& q = s.record.points;
    // The flat ends add a rim point at either end, which mirror each other too.
    ASSERT_EQ(q.count(), 10);
    for (int32_t i = 0; i < q.count() / 2; ++i) {
        EXPECT_EQ(q[q.count() - 1 - i].x, q[i].x) << i;
        EXPECT_NEAR(q[q.count() - 1 - i].y, 1 - q[i].y, 1e-15) << i;
    }
    // The front keeps its own offsets.
    EXPECT_EQ(q[2].x, 1.3287037037037035 * 0.01);
    EXPECT_EQ(q[3].x, 4.3170370370370366 * 0.01);

    // A back point drawn apart from the mirror image, by however little, keeps its own offset.
    const Sampled t = sample(flattenedRoundProfile(4.3170380370370375), 0, nullptr);
    ASSERT_EQ(t.record.points.count(), 10);
    EXPECT_EQ(t.record.points[6].x, 4.3170380370370375 * 0.01);
    EXPECT_EQ(t.record.points[7].x, q[2].x);
}

} // namespace
} // namespace qx
