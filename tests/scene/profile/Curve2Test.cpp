/*
 * Checks plane curve segments and the chains built from them: measuring, evaluating, flattening to
 * points and normals, tidying, joining, and reading and writing as text. makeCurve and chainOf
 * build the inputs, and the segments made by the first feed the second. Bezier flattening is held
 * against a slow reference, in which plainFlatten samples with plainBezier and measures with
 * plainDistance, and the results must be equal rather than close. Chain flattening goes on to a
 * PolyMesh2, where joints between segments decide which points are repeated. The text tests feed a
 * command loop from memory and compare what writeText gives back.
 */
#include "scene/profile/Curve2.h"

#include "tests/scene/io/MemorySceneStream.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::MemorySceneStream;

// Radians per degree, taken from pi rounded to 3.1415927, so it differs from the exact factor in
// the ninth digit.
constexpr double kDeg = 0.01745329277777778;

// Builds a segment ready for measuring. updateLength comes last, once type, points and flags are
// in place, because the length is a cached value and evaluating a linear segment depends on it.
Curve2 makeCurve(int16_t type, std::vector<Point2> points, uint16_t flags = 0) {
    Curve2 c;
    c.setType(type);
    for (const Point2& p : points) c.addPoint(p);
    c.setFlags(flags, 1);
    c.updateLength();
    return c;
}

void expectNear(const Point2& got, const Point2& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

// For a linear segment t is a fraction of the arc length. The length here is 20, so t = 0.75 means
// 15 units: 10 along the first edge and 5 up the second, giving (10, 5). The normal is the edge
// direction turned a quarter to the left, so an edge going up has (-1, 0).
TEST(Curve2, LinearEvaluatesByArcLength) {
    Curve2 c = makeCurve(Curve2::kLinear, {{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(c.length(), 20.0);
    // A value no edge here can produce, so a normal that still equals it was not written.
    const Point2 untouched(7, 7);
    struct Case {
        double t;
        Point2 point, normal;
    } cases[] = {
        {0.25, {5, 0}, {0, 1}},   {0.75, {10, 5}, {-1, 0}}, {1.0, {10, 10}, {-1, 0}},
        {0.0, {0, 0}, {0, 1}},    {-0.25, {-5, 0}, {0, 1}}, // before the start: along the first edge
        {1.5, {0, 0}, untouched},                           // more than the cached length: nothing found
    };
    for (const Case& k : cases) {
        Point2 normal = untouched;
        expectNear(c.evaluate(k.t, &normal), k.point, "point");
        expectNear(normal, k.normal, "normal");
    }
}

// No points or a single one is not an error: flatten returns 0 with nothing in its lists, and
// evaluate gives the origin and leaves the normal alone. The lone point is (3, 4), so an origin
// result cannot have come from it.
TEST(Curve2, SegmentsWithoutAShapeBehaveAsEmpty) {
    for (int16_t type : {Curve2::kLinear, Curve2::kBezier}) {
        for (size_t n : {0u, 1u}) {
            std::vector<Point2> pts(n, Point2(3, 4));
            Curve2 c = makeCurve(type, pts);
            Point2 normal(7, 7), p(1, 1), d(1, 1);
            EXPECT_EQ(c.evaluate(0.5, &normal), Point2(0, 0));
            EXPECT_EQ(normal, Point2(7, 7));
            c.startPoint(&p, &d);
            EXPECT_EQ(p, Point2(0, 0));
            c.endPoint(&p, &d);
            EXPECT_EQ(d, Point2(0, 0));
            Array<Point2> points, normals;
            EXPECT_EQ(c.flatten(0.1, points, normals), 0);
            EXPECT_EQ(points.count(), 0);
            EXPECT_EQ(c.length(), 0.0);
            int32_t removed = -1;
            // Tidying a shapeless segment counts the points it had as removed and turns its type
            // to kEmpty.
            c.removeShortEdges(&removed);
            EXPECT_EQ(removed, static_cast<int32_t>(n));
            EXPECT_EQ(c.type(), Curve2::kEmpty);
        }
    }
}

TEST(Curve2, OutsizedInputsStayCheap) {
    // A Bezier segment of more control points than any artwork or glyph has no shape.
    std::vector<Point2> many;
    // The loop runs up to and including the limit, so this makes one point too many; the pop_back
    // below brings the count to exactly the limit, which still has a shape.
    for (int32_t i = 0; i <= Curve2::kMaxBezierPoints; ++i) many.push_back(Point2(i, (i % 2) * 10));
    Curve2 wild = makeCurve(Curve2::kBezier, many);
    EXPECT_EQ(wild.length(), 0.0);
    Array<Point2> points, normals;
    EXPECT_EQ(wild.flatten(0.1, points, normals), 0);
    EXPECT_EQ(points.count(), 0);
    many.pop_back();
    EXPECT_GT(makeCurve(Curve2::kBezier, many).length(), 0.0);

    // Short edges go in one pass however many points collapse.
    std::vector<Point2> pile(200000, Point2(3, 3));
    pile.push_back(Point2(50, 3));
    Curve2 c = makeCurve(Curve2::kLinear, pile);
    int32_t removed = 0;
    c.removeShortEdges(&removed);
    // Of the 200000 equal points one survives, and with the far point at (50, 3) that leaves two.
    EXPECT_EQ(removed, 199999);
    ASSERT_EQ(c.pointCount(), 2);
    EXPECT_EQ(c.point(0), Point2(3, 3));
}

// However far a Bezier segment bends from its chords, flattening it (and measuring it, which flattens too) makes a
// bounded number of points, fewer the more control points each one costs to evaluate.
TEST(Curve2, OutsizedBezierFlattensToBoundedPoints) {
    // The bends are 1e12 high against a flatness of 0.1, so the flatness alone would ask for far
    // more points than these limits; the cap has to end the refinement. Even then the first and
    // last points must be the exact ends of the segment.
    struct Case {
        int32_t controlPoints;
        int32_t maxPoints;
    } cases[] = {{3, 8200}, {4, 8200}, {64, 600}, {128, 140}};
    test::eachCase(cases, [](const Case& c) {
        std::vector<Point2> zigzag;
        for (int32_t i = 0; i < c.controlPoints; ++i) zigzag.push_back(Point2(i * 1e9, (i % 2) * 1e12));
        Curve2 curve = makeCurve(Curve2::kBezier, zigzag);
        EXPECT_GT(curve.length(), 1e11);
        Array<Point2> points, normals;
        ASSERT_EQ(curve.flatten(0.1, points, normals), 0);
        EXPECT_GT(points.count(), 2);
        EXPECT_LE(points.count(), c.maxPoints);
        EXPECT_EQ(points[0], zigzag.front());
        EXPECT_EQ(points[points.count() - 1], zigzag.back());
    });
}

TEST(Curve2, BezierEvaluationAndFlattening) {
    Curve2 arch = makeCurve(Curve2::kBezier, {{0, 0}, {50, 100}, {100, 0}});
    Point2 normal;
    // Halfway, the weights are 1/4, 1/2 and 1/4, so y is half of 100 and the arch peaks at 50, not
    // at its control point.
    expectNear(arch.evaluate(0.5, &normal), Point2(50, 50), "midpoint");
    expectNear(normal, Point2(0, 1), "midpoint normal");

    Curve2 line = makeCurve(Curve2::kBezier, {{0, 0}, {30, 40}});
    Array<Point2> points, normals;
    ASSERT_EQ(line.flatten(0.1, points, normals), 0);
    ASSERT_EQ(points.count(), 2);
    EXPECT_EQ(points[0], Point2(0, 0));
    EXPECT_EQ(points[1], Point2(30, 40));
    EXPECT_EQ(line.length(), 50.0);

    ASSERT_EQ(arch.flatten(0.1, points, normals), 0);
    ASSERT_GT(points.count(), 8);
    // Every flattened point lies on the curve: y = 2x(1 - x/100) for this arch.
    for (const Point2& p : points) EXPECT_NEAR(p.y, 2 * p.x * (1 - p.x / 100), 1e-9);
    // Strictly growing x shows that the points come in curve order with none repeated.
    for (int32_t i = 1; i < points.count(); ++i) EXPECT_GT(points[i].x, points[i - 1].x);
    // The true arc is about 147.9 long. Chords can only cut it short, so 148 is a firm ceiling,
    // while 140 leaves room for the flattening error.
    EXPECT_GT(arch.length(), 140.0);
    EXPECT_LT(arch.length(), 148.0);

    // A flatness that is not positive would refine for ever: refused.
    EXPECT_EQ(arch.flatten(0.0, points, normals), -1);
    // NaN compares false with everything, so a check written as flatness <= 0 would let it
    // through.
    EXPECT_EQ(arch.flatten(std::nan(""), points, normals), -1);
    Curve2 odd = makeCurve(3, {{0, 0}, {1, 1}});
    // Type 3 is refused with -1, whereas a segment with too few points returns 0 and no points.
    EXPECT_EQ(odd.flatten(0.1, points, normals), -1);
}

// The plain rule the flattening follows: de Casteljau's construction for every sample, the collinear first samples
// dropped as they come, then rounds that halve every interval beside a sample farther than the flatness from the
// chord of its neighbours, measuring every sample again each round.
struct PlainFlattening {
    std::vector<Point2> points, normals;
};
// Needs at least two control points, since q[0] and q[1] are read at the end.
Point2 plainBezier(const std::vector<Point2>& control, double t, Point2* normal) {
    std::vector<Point2> q = control;
    // Stops while two points are left, because their difference is the tangent direction and the
    // last blend gives the point. For the arch (0,0), (50,100), (100,0) at t = 0.5 the pair is
    // (25,50) and (75,50): normal (0,1), point (50,50).
    for (size_t k = q.size() - 1; k >= 2; --k)
        for (size_t j = 0; j < k; ++j) q[j] = q[j] * (1 - t) + q[j + 1] * t;
    *normal = (q[1] - q[0]).perpendicular().normalized();
    return q[0] * (1 - t) + q[1] * t;
}
// Distance from p to the endless line through a and b, not to the piece between them. The cross
// product divided by the base length is the height: for p = (5,3), a = (0,0), b = (10,0) it is 30
// / 10 = 3. When a and b coincide there is no line and a division by zero would follow, so the
// distance to a is used.
double plainDistance(const Point2& p, const Point2& a, const Point2& b) {
    Point2 d = b - a;
    double len = d.length();
    return len == 0 ? Point2::distance(p, a) : std::fabs(d.cross(p - a)) / len;
}
// pts, nms and ts run in parallel: entry i of each belongs to the same sample, so whatever is
// added or dropped must be added or dropped in all three. No cap limits the number of points here,
// so the inputs must be of modest size and the flatness positive.
PlainFlattening plainFlatten(const std::vector<Point2>& control, double flatness, bool closed) {
    std::vector<Point2> pts, nms;
    std::vector<double> ts;
    const size_t n = control.size();
    for (size_t k = 0; k < n; ++k) {
        // One first sample per control point, spread evenly from 0 to 1: four control points give
        // 0, 1/3, 2/3 and 1. With fewer than two control points the divisor would not be usable.
        double t = static_cast<double>(k) / static_cast<double>(n - 1);
        Point2 normal;
        pts.push_back(plainBezier(control, t, &normal));
        nms.push_back(normal);
        ts.push_back(t);
        size_t c = pts.size();
        // Looks only at the newest three samples and drops the middle one, so the first and the
        // newest always stay. On a straight run the list falls back to two each time. Strictly
        // less here and strictly greater in the rounds below: a sample at exactly the flatness is
        // neither dropped nor refined.
        if (c > 2 && plainDistance(pts[c - 2], pts[c - 3], pts[c - 1]) < flatness) {
            pts.erase(pts.end() - 2);
            nms.erase(nms.end() - 2);
            ts.erase(ts.end() - 2);
        }
    }
    for (;;) {
        const size_t c = pts.size();
        std::vector<bool> marked(c, false);
        bool any = false;
        // The two end samples have only one neighbour each and are never marked.
        for (size_t i = 1; i + 1 < c; ++i) {
            marked[i] = plainDistance(pts[i], pts[i - 1], pts[i + 1]) > flatness;
            any = any || marked[i];
        }
        // The only way out of the rounds: every inner sample lies within the flatness of its
        // neighbours' chord.
        if (!any) break;
        std::vector<Point2> p2{pts[0]}, n2{nms[0]};
        std::vector<double> t2{ts[0]};
        for (size_t i = 1; i < c; ++i) {
            // An interval is halved once even when both its ends are marked. With samples at 0,
            // 0.5 and 1 and the middle one marked, the next round has 0, 0.25, 0.5, 0.75 and 1.
            if (marked[i - 1] || marked[i]) {
                double t = (ts[i - 1] + ts[i]) / 2;
                Point2 normal;
                p2.push_back(plainBezier(control, t, &normal));
                n2.push_back(normal);
                t2.push_back(t);
            }
            p2.push_back(pts[i]);
            n2.push_back(nms[i]);
            t2.push_back(ts[i]);
        }
        // Swapped in only after the whole pass, because the marks index the old lists.
        pts = p2;
        nms = n2;
        ts = t2;
    }
    // The closing point takes over the first sample's normal; no new normal is worked out for the
    // closing edge.
    if (closed && Point2::distance(pts.front(), pts.back()) > 0.01) {
        pts.push_back(pts.front());
        nms.push_back(nms.front());
    }
    return {pts, nms};
}

// Quadratics, cubics and longer segments flatten to exactly the points and normals of the plain rule.
TEST(Curve2, BezierFlatteningFollowsThePlainRuleExactly) {
    // Each case strains a different part of the rule. The tight quadratic runs out to x = 50 and
    // back almost over its own track, so the chord between its ends is only 0.001 long while its
    // middle sample lies 50 away. The closed loop ends where it starts, so it must gain no closing
    // point.
    struct Case {
        const char* what;
        std::vector<Point2> control;
        double flatness;
        bool closed;
    } cases[] = {
        {"straight two-point segment", {{0, 0}, {30, 40}}, 0.1, false},
        {"glyph bowl quadratic", {{12.5, 3.25}, {40.125, 0.5}, {41, 27.75}}, 0.05, false},
        {"tight quadratic", {{0, 0}, {100, 1e-3}, {0, 1e-3}}, 0.01, false},
        {"s-shaped cubic", {{0, 0}, {70, 90}, {-20, 90}, {50, 0}}, 0.1, false},
        {"closed cubic loop", {{0, 0}, {80, 60}, {-80, 60}, {0, 0}}, 0.02, true},
        {"cubic with a straight run", {{0, 0}, {10, 0}, {20, 0}, {30, 15}}, 0.1, false},
        {"five control points", {{0, 0}, {10, 30}, {20, -30}, {30, 30}, {40, 0}}, 0.1, false},
        {"seven control points", {{0, 0}, {5, 9}, {9, 3}, {14, 12}, {18, 1}, {23, 8}, {30, 0}}, 0.001, false},
    };
    test::eachCase(cases, [](const Case& c) {
        Curve2 curve = makeCurve(Curve2::kBezier, c.control, c.closed ? Curve2::kClosed : 0);
        const PlainFlattening want = plainFlatten(c.control, c.flatness, c.closed);
        Array<Point2> points, normals;
        // Twice: the second flattening must not depend on what the first left behind.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(curve.flatten(c.flatness, points, normals), 0) << c.what;
            EXPECT_EQ(std::vector<Point2>(points.begin(), points.end()), want.points) << c.what;
            EXPECT_EQ(std::vector<Point2>(normals.begin(), normals.end()), want.normals) << c.what;
        }
        // For a Bezier segment t is the curve parameter itself, not a share of the arc length as
        // it is for a linear one.
        for (double t : {0.0, 0.3, 0.5, 0.875, 1.0}) {
            Point2 normal, wantNormal;
            const Point2 wantPoint = plainBezier(c.control, t, &wantNormal);
            EXPECT_EQ(curve.evaluate(t, &normal), wantPoint) << c.what << " at " << t;
            EXPECT_EQ(normal, wantNormal) << c.what << " at " << t;
        }
    });
}

// And so do a few hundred random segments of three to six control points, whose refinement rounds meet every way a
// sample's neighbours can change.
TEST(Curve2, RandomBezierFlatteningFollowsThePlainRuleExactly) {
    // The fixed seed repeats the same draws on every run. Unsigned arithmetic wraps by definition,
    // and the low 8 bits, the least random in such a generator, are shifted out; the 24 left,
    // divided by 2^24, give a value from 0 up to but not including scale.
    uint32_t state = 2024;
    auto next = [&state](double scale) {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * scale;
    };
    // Mismatches are counted and checked once, so a broken rule gives one failure instead of
    // hundreds of point lists.
    int32_t differing = 0;
    for (int32_t k = 0; k < 400; ++k) {
        std::vector<Point2> control;
        const int32_t count = 3 + k % 4;
        for (int32_t i = 0; i < count; ++i) control.push_back(Point2(next(100), next(100)));
        // The draw can be 0, which flatten refuses; the added 0.001 keeps the flatness positive.
        const double flatness = 0.001 + next(0.5);
        Curve2 curve = makeCurve(Curve2::kBezier, control);
        const PlainFlattening want = plainFlatten(control, flatness, false);
        Array<Point2> points, normals;
        ASSERT_EQ(curve.flatten(flatness, points, normals), 0);
        if (std::vector<Point2>(points.begin(), points.end()) != want.points ||
            std::vector<Point2>(normals.begin(), normals.end()) != want.normals)
            ++differing;
    }
    EXPECT_EQ(differing, 0);
}

// Each of the three drawn edges gives its start and its end, which makes six points and doubles
// the two corners between them. The closing point is the seventh, and its normal (100, 0) belongs
// to the edge from (0, 100) back to the start, unlike the Bezier closing point, which repeats the
// first normal.
TEST(Curve2, ClosedSquareFlattensToSevenPoints) {
    Curve2 square = makeCurve(Curve2::kLinear, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, Curve2::kClosed);
    Array<Point2> points, normals;
    ASSERT_EQ(square.flatten(0.1, points, normals), 0);
    std::vector<Point2> wantPoints = {{0, 0}, {100, 0}, {100, 0}, {100, 100}, {100, 100}, {0, 100}, {0, 0}};
    // Edge-long normals pointing inward for this counter-clockwise outline.
    std::vector<Point2> wantNormals = {{0, 100}, {0, 100}, {-100, 0}, {-100, 0}, {0, -100}, {0, -100}, {100, 0}};
    EXPECT_EQ(std::vector<Point2>(points.begin(), points.end()), wantPoints);
    EXPECT_EQ(std::vector<Point2>(normals.begin(), normals.end()), wantNormals);
}

TEST(Curve2, ClosingPointOnlyWhenTheEndsAreApart) {
    struct Case {
        double gap;
        int32_t points;
    } cases[] = {{0.005, 6}, {0.02, 7}};
    // The last point lies k.gap from the first. At 0.005 the three edges give their six points and
    // nothing more; at 0.02 the closing point makes seven.
    for (const Case& k : cases) {
        Curve2 c = makeCurve(Curve2::kLinear, {{0, 0}, {10, 0}, {10, 10}, {k.gap, 0}}, Curve2::kClosed);
        Array<Point2> points, normals;
        EXPECT_EQ(c.flatten(0.1, points, normals), 0);
        EXPECT_EQ(points.count(), k.points) << k.gap;
    }
    // The same rule closes a Bezier segment: its first point again only when the ends are more than 0.01 apart.
    for (double gap : {0.005, 0.02}) {
        Curve2 c = makeCurve(Curve2::kBezier, {{0, 0}, {5, 10}, {gap, 0}}, Curve2::kClosed);
        Array<Point2> points, normals;
        ASSERT_EQ(c.flatten(0.1, points, normals), 0);
        ASSERT_GT(points.count(), 2);
        EXPECT_EQ(points[points.count() - 1], gap > 0.01 ? Point2(0, 0) : Point2(gap, 0)) << gap;
        EXPECT_EQ(normals.count(), points.count());
    }
}

TEST(Curve2, RemoveShortEdges) {
    Curve2 c = makeCurve(Curve2::kLinear, {{0, 0}, {0.05, 0}, {10, 0}});
    // Reused below without a reset: each call overwrites the count with its own.
    int32_t removed = 0;
    c.removeShortEdges(&removed);
    EXPECT_EQ(removed, 1);
    ASSERT_EQ(c.pointCount(), 2);
    // Of the two ends of a short edge the earlier point goes, so the start of a segment can move,
    // here from (0, 0) to (0.05, 0).
    EXPECT_EQ(c.point(0), Point2(0.05, 0));
    EXPECT_EQ(c.point(1), Point2(10, 0));

    // Repeats against the same later point, and the last point always stays.
    Curve2 bunch = makeCurve(Curve2::kLinear, {{0, 0}, {5, 0}, {5.05, 0}, {5.08, 0}, {5.1, 0}});
    bunch.removeShortEdges(&removed);
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(bunch.pointCount(), 2);
    EXPECT_EQ(bunch.point(1), Point2(5.1, 0));

    Curve2 dot = makeCurve(Curve2::kLinear, {{1, 1}, {1.05, 1}});
    dot.removeShortEdges(&removed);
    EXPECT_EQ(removed, 2); // the point that remains counts as removed too
    EXPECT_EQ(dot.type(), Curve2::kEmpty);

    Curve2 loop = makeCurve(Curve2::kBezier, {{0, 0}, {0.05, 0}, {9, 9}, {0.01, 0}});
    loop.removeShortEdges(&removed);
    // All four control points count as removed although one lies at (9, 9): this segment's ends
    // are only 0.01 apart, and it goes as a whole rather than point by point.
    EXPECT_EQ(removed, 4);
    EXPECT_EQ(loop.type(), Curve2::kEmpty);
}

TEST(Curve2, ReverseSwapsTheAttachmentBits) {
    Curve2 c = makeCurve(Curve2::kLinear, {{0, 0}, {1, 0}, {2, 5}}, Curve2::kAttachedHead | Curve2::kClosed);
    c.reverse();
    EXPECT_EQ(c.point(0), Point2(2, 5));
    // What was the head is now the tail, so the attachment moves to the other bit, while being
    // closed does not depend on direction.
    EXPECT_EQ(c.flags(), Curve2::kAttachedTail | Curve2::kClosed);
}

TEST(Curve2, NearVertexAndVertexParameters) {
    Curve2 c = makeCurve(Curve2::kLinear, {{0, 0}, {10, 0}, {10, 10}});
    Point2 p(10.2, 0.1);
    double arc = 0;
    // The point is about 0.22 from (10, 0), within the 0.5 allowed, and is overwritten by that
    // vertex. The position comes back as arc length, 10, not as the fraction 0.5.
    EXPECT_TRUE(c.nearVertex(&p, 0.5, &arc));
    EXPECT_EQ(p, Point2(10, 0));
    EXPECT_EQ(arc, 10.0);
    Array<double> params;
    // The arguments are the arc length before this segment and the length of the whole chain. The
    // vertices lie at 0, 10 and 20, and dividing by 40 gives 0, 0.25 and 0.5.
    c.vertexParameters(0, 40, params);
    EXPECT_EQ(std::vector<double>(params.begin(), params.end()), std::vector<double>({0, 0.25, 0.5}));
    params.setCount(0);
    // With 20 units before it the first vertex would be at 0.5, but it is left out: the end of the
    // preceding segment already stands for that joint.
    c.vertexParameters(20, 40, params);
    EXPECT_EQ(std::vector<double>(params.begin(), params.end()), std::vector<double>({0.75, 1.0}));
}

CompositeCurve2 chainOf(std::vector<Curve2> segments, uint32_t flags = 0) {
    CompositeCurve2 chain;
    for (const Curve2& s : segments) chain.addSegment() = s;
    chain.setFlags(flags, 1);
    return chain;
}

// A chain stops at its ends, where a lone linear segment runs on before its start and finds
// nothing past its end. The whole length is 40, so t = 0.5 is 20 units: 10 along the first segment
// and 10 up the second.
TEST(CompositeCurve2, EvaluateClampsAtBothEnds) {
    CompositeCurve2 chain =
        chainOf({makeCurve(Curve2::kLinear, {{0, 0}, {10, 0}}), makeCurve(Curve2::kLinear, {{10, 0}, {10, 30}})});
    Point2 n;
    EXPECT_EQ(chain.evaluate(-0.5, &n), Point2(0, 0));
    EXPECT_EQ(chain.evaluate(1.5, &n), Point2(10, 30));
    expectNear(chain.evaluate(0.5, &n), Point2(10, 10), "middle");
    expectNear(n, Point2(-1, 0), "middle normal");
}

// The second segment turns by 10 degrees at the joint. Under a crease of 20 the joint is smooth
// and its point appears once, giving 3 points; under a crease of 5 it is sharp and appears twice,
// giving 4. The tail and head bits put both segments in one outline.
TEST(CompositeCurve2, JointCreaseDecidesTheDuplicatePoint) {
    Point2 bend(10 + 10 * std::cos(10 * kDeg), 10 * std::sin(10 * kDeg));
    for (double crease : {20.0, 5.0}) {
        CompositeCurve2 chain = chainOf({makeCurve(Curve2::kLinear, {{0, 0}, {10, 0}}, Curve2::kAttachedTail),
                                         makeCurve(Curve2::kLinear, {{10, 0}, bend}, Curve2::kAttachedHead)});
        PolyMesh2 out;
        ASSERT_EQ(chain.flatten(0.1, crease, out), 0);
        ASSERT_EQ(out.polygonCount(), 1);
        EXPECT_EQ(out.polygon(0).kind, 2); // open
        EXPECT_EQ(out.polygon(0).vertexList.count(), crease == 20.0 ? 3 : 4) << crease;
    }
}

// A closed segment ends its outline even when it says it is attached to the next one: the outline closes on itself,
// and the next segment starts an outline of its own.
TEST(CompositeCurve2, AClosedSegmentEndsItsOutlineWhateverItsTail) {
    CompositeCurve2 chain = chainOf(
        {makeCurve(Curve2::kLinear, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, Curve2::kClosed | Curve2::kAttachedTail),
         makeCurve(Curve2::kLinear, {{20, 0}, {30, 0}}, Curve2::kAttachedHead)});
    PolyMesh2 out;
    ASSERT_EQ(chain.flatten(0.1, 20.0, out), 0);
    ASSERT_EQ(out.polygonCount(), 2);
    EXPECT_EQ(out.polygon(0).kind, 0); // closed
    EXPECT_EQ(out.polygon(1).kind, 2); // open
    EXPECT_EQ(out.polygon(1).vertexList.count(), 2);
}

TEST(CompositeCurve2, OutlineTextureCoordinatesFallFromOneToZero) {
    CompositeCurve2 chain = chainOf({makeCurve(Curve2::kLinear, {{0, 0}, {30, 0}, {30, 10}})});
    PolyMesh2 out;
    ASSERT_EQ(chain.flatten(0.1, 90.0, out), 0);
    const OutlinePolygon& p = out.polygon(0);
    std::vector<double> u;
    for (int32_t t : p.uvList) u.push_back(out.getUV(t).x);
    // u is 1 minus the share of the length covered: the corner is 30 of 40 units along, hence
    // 0.25. It appears twice although the crease is 90, because corners inside a segment stay
    // doubled and the crease only judges joints.
    EXPECT_EQ(u, std::vector<double>({1.0, 0.25, 0.25, 0.0}));
    EXPECT_EQ(p.vertexList, p.normalList);
    EXPECT_EQ(p.vertexList, p.uvList);

    // A closed square whose corners are creases: kind 0, and its closing point stays (90 degrees apart).
    CompositeCurve2 square =
        chainOf({makeCurve(Curve2::kLinear, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, Curve2::kClosed)});
    PolyMesh2 sq;
    EXPECT_EQ(square.flatten(0.1, 20.0, sq), 0);
    EXPECT_EQ(sq.polygon(0).kind, 0);
    EXPECT_EQ(sq.polygon(0).vertexList.count(), 7);
    // Under a crease above those 90 degrees the closing joint is smooth: the closing point, which coincides with the
    // first, is left out.
    PolyMesh2 smooth;
    EXPECT_EQ(square.flatten(0.1, 120.0, smooth), 0);
    EXPECT_EQ(smooth.polygon(0).kind, 0);
    ASSERT_EQ(smooth.polygon(0).vertexList.count(), 6);
    EXPECT_EQ(smooth.getVertex(smooth.polygon(0).vertexList[5]), Point2(0, 100));
    // Empty segments add nothing, not even the previous segment's points again.
    CompositeCurve2 withEmpty = chainOf({makeCurve(Curve2::kLinear, {{0, 0}, {5, 0}}), makeCurve(Curve2::kEmpty, {})});
    PolyMesh2 e;
    EXPECT_EQ(withEmpty.flatten(0.1, 20.0, e), 0);
    EXPECT_EQ(e.polygonCount(), 1);
    EXPECT_EQ(e.vertexCount(), 2);
}

// The gap that closes and the one that does not put the tolerance between 0.00005 and 0.0002. A
// lone segment that closes is marked both on the chain and on itself.
TEST(CompositeCurve2, LinkSegmentsWithinTheTolerance) {
    struct Case {
        double dx;
        bool closed;
    } cases[] = {{0.00005, true}, {0.0002, false}};
    for (const Case& k : cases) {
        CompositeCurve2 chain = chainOf({makeCurve(Curve2::kLinear, {{0, 0}, {10, 0}, {10, 10}, {k.dx, 0}})});
        chain.linkSegments();
        EXPECT_EQ(chain.hasFlags(CompositeCurve2::kClosed), k.closed);
        EXPECT_EQ(chain.segment(0).testFlags(Curve2::kClosed), k.closed);
    }
    CompositeCurve2 ring = chainOf({makeCurve(Curve2::kLinear, {{0, 0}, {10, 0}}),
                                    makeCurve(Curve2::kBezier, {{10, 0}, {10, 10}, {0, 10}}),
                                    makeCurve(Curve2::kLinear, {{0, 10}, {0, 0}})},
                                   CompositeCurve2::kClosed);
    // With several segments the ring is carried by attachments: each segment gets both bits and
    // none is marked closed itself.
    ring.linkSegments();
    EXPECT_TRUE(ring.hasFlags(CompositeCurve2::kClosed));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(ring.segment(i).flags(), Curve2::kAttachedHead | Curve2::kAttachedTail) << i;
}

TEST(CompositeCurve2, CleanUpDropsCollapsedSegmentsAndSnapsEnds) {
    CompositeCurve2 chain =
        chainOf({makeCurve(Curve2::kLinear, {{0, 0}, {10, 0.05}}), makeCurve(Curve2::kLinear, {{10, 0}, {10.05, 0}}),
                 makeCurve(Curve2::kLinear, {{10, 0}, {0, 0.02}})});
    // The middle segment is 0.05 long and vanishes. The first segment's end at (10, 0.05) then
    // moves onto (10, 0), where the next one starts, and the last end at (0, 0.02) moves onto the
    // start of the chain.
    chain.cleanUp();
    ASSERT_EQ(chain.segmentCount(), 2);
    EXPECT_EQ(chain.segment(0).point(1), Point2(10, 0));
    EXPECT_EQ(chain.segment(1).point(1), Point2(0, 0));
}

TEST(CompositeCurve2, ReverseAndVertexParameters) {
    CompositeCurve2 chain = chainOf(
        {makeCurve(Curve2::kLinear, {{0, 0}, {10, 0}}), makeCurve(Curve2::kLinear, {{10, 0}, {10, 10}, {10, 30}})});
    Array<double> params;
    chain.vertexParameters(params);
    // The vertices lie at 0, 10, 20 and 40 of 40 units, and the joint at 10 is listed once
    // although both segments hold it.
    EXPECT_EQ(std::vector<double>(params.begin(), params.end()), std::vector<double>({0, 0.25, 0.5, 1.0}));
    Point2 p(10.1, 9.9);
    double t = -1;
    EXPECT_TRUE(chain.snapToVertex(&p, 0.5, &t));
    EXPECT_EQ(p, Point2(10, 10));
    // Here the position is a fraction of the whole chain, 20 / 40, where nearVertex on a segment
    // gives arc length.
    EXPECT_EQ(t, 0.5);
    // Reversing turns round both the order of the segments and the points inside each.
    chain.reverse();
    EXPECT_EQ(chain.segment(0).point(0), Point2(10, 30));
    EXPECT_EQ(chain.segment(1).point(1), Point2(0, 0));
}

// Starts inside the object, without a begin line for the chain, because the command loop reads the
// body of an object already opened, up to its end line.
const char* kChainText = "closed 1\n"
                         "begin Curve2\n"
                         "type Bezier\n"
                         "p 0 0\n"
                         "p 50.25 100\n"
                         "p 100 -0.5\n"
                         "attachedHead 0\n"
                         "attachedTail on\n"
                         "closed 0\n"
                         "end Curve2\n"
                         "begin Curve2\n"
                         "type Empty\n"
                         "end Curve2\n"
                         "end CompositeCurve2\n";

// A stream with an empty stack, so that blocks are written at depth 0.
std::string writeText(Serializable& object) {
    MemorySceneStream out(nullptr);
    out.pop();
    EXPECT_EQ(object.writeObject(out), 0);
    return out.out;
}

// A chain translated onto itself gains one moved copy of each segment it had, and stops there.
TEST(CompositeCurve2, AssignTranslatedOntoItselfCopiesEachSegmentOnce) {
    CompositeCurve2 chain;
    for (const std::vector<Point2>& points : {std::vector<Point2>{{0, 0}, {1, 0}}, {{1, 0}, {1, 2}}}) {
        Curve2& s = chain.addSegment();
        s.setType(Curve2::kLinear);
        for (const Point2& p : points) s.addPoint(p);
    }
    // Source and target are the same chain, so each copy lengthens the list being read; a loop
    // that kept asking for the current count would never finish. The two old segments stay, and
    // two moved by (5, 5) follow.
    chain.assignTranslated(chain, Point2(5, 5));
    ASSERT_EQ(chain.segmentCount(), 4);
    const std::vector<Point2> want = {{0, 0}, {1, 0}, {1, 0}, {1, 2}, {5, 5}, {6, 5}, {6, 5}, {6, 7}};
    std::vector<Point2> got;
    for (int32_t i = 0; i < chain.segmentCount(); ++i)
        for (int32_t k = 0; k < chain.segment(i).pointCount(); ++k) got.push_back(chain.segment(i).point(k));
    EXPECT_EQ(got, want);
}

TEST(CompositeCurve2, TextRoundTrip) {
    CompositeCurve2 chain;
    MemorySceneStream in(nullptr, kChainText);
    ASSERT_EQ(in.runCommandLoop(chain), 0);
    ASSERT_EQ(chain.segmentCount(), 2);
    EXPECT_GT(chain.segment(0).length(), 0.0); // the end line computed it
    EXPECT_EQ(chain.segment(0).flags(), Curve2::kAttachedTail);
    EXPECT_EQ(chain.segment(1).type(), Curve2::kEmpty);

    // The written form is stricter than what is read: one space of indent per level, six decimals,
    // "on" written as 1, and a blank line after each line except "type Empty", which is also
    // written without flags.
    const std::string golden = "begin CompositeCurve2\n\n"
                               " closed 1\n\n"
                               " begin Curve2\n\n"
                               "  type Bezier\n\n"
                               "  p 0.000000 0.000000\n\n"
                               "  p 50.250000 100.000000\n\n"
                               "  p 100.000000 -0.500000\n\n"
                               "  attachedHead 0\n\n"
                               "  attachedTail 1\n\n"
                               "  closed 0\n\n"
                               " end Curve2\n\n"
                               " begin Curve2\n\n"
                               "  type Empty\n"
                               " end Curve2\n\n"
                               "end CompositeCurve2\n\n";
    EXPECT_EQ(writeText(chain), golden);

    // Written text reads back into the same text.
    CompositeCurve2 again;
    // Cuts off the begin line, as the loop starts inside the object. A blank line is then the
    // first thing read, so blank lines must be skipped.
    MemorySceneStream in2(nullptr, golden.substr(golden.find('\n') + 1));
    ASSERT_EQ(in2.runCommandLoop(again), 0);
    EXPECT_EQ(writeText(again), golden);
}

// A failed read is not rolled back. The segment is added at its begin line, before the bad line or
// even the unknown type name is noticed, so only the stray end line leaves the chain empty.
TEST(CompositeCurve2, TextErrors) {
    struct Case {
        const char* text;
        int32_t segments;
    } cases[] = {
        {"begin Curve2\ntype Spline\n", 1},
        {"begin Curve3\n", 1}, // the new segment stays
        {"begin Curve2\np 1 x\n", 1},
        {"begin Curve2\nend CompositeCurve2\n", 1},
        {"end Curve2\n", 0},
    };
    for (const Case& k : cases) {
        CompositeCurve2 chain;
        MemorySceneStream in(nullptr, k.text);
        EXPECT_EQ(in.runCommandLoop(chain), -1) << k.text;
        EXPECT_EQ(chain.segmentCount(), k.segments) << k.text;
    }
}

} // namespace
} // namespace qx
