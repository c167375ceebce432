#include "shapes/loops/OutlineOffset.h"
#include "LoopFixtures.h"
#include "shapes/loops/OutlineOffsetWork.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace qx {
namespace {

using namespace qx::looptest;

enum class Op { Sweep, Front };

Ring offset(Op op, const Ring& ring, double d, std::string* out = nullptr) {
    Array<Point2> q(0, 10);
    std::string text = diagnosticsOf([&] {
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

// Pairs of ring edges that cross at a point inside both (touching and collapsed edges do not count).
int32_t selfCrossings(const Ring& q) {
    const size_t n = q.size();
    int32_t count = 0;
    auto side = [](const Point2& o, const Point2& a, const Point2& b) { return (a - o).cross(b - o); };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            const Point2 &a0 = q[i], &a1 = q[(i + 1) % n], &b0 = q[j], &b1 = q[(j + 1) % n];
            const double d1 = side(a0, a1, b0), d2 = side(a0, a1, b1), d3 = side(b0, b1, a0), d4 = side(b0, b1, a1);
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) ++count;
        }
    return count;
}

TEST(OutlineOffset, CollidingRunsArePulledBackOntoOnePoint) {
    // A slot 1 wide and 5 deep in the top of a counter-clockwise square: offset outwards by 1, the slot's walls
    // would cross, so the corners at its bottom collapse onto one point just clear of the outline, at its mouth. The
    // mouth's own corners, mitred onto the top's offset line from either side, join that point instead of running
    // back and forth along the line past each other.
    Ring notch = {{0, 0}, {10, 0}, {10, 10}, {5.5, 10}, {5.5, 5}, {4.5, 5}, {4.5, 10}, {0, 10}};
    std::string out;
    Ring got = offset(Op::Sweep, notch, 1, &out);
    ASSERT_EQ(got.size(), notch.size());
    for (int32_t i : {3, 5, 6}) EXPECT_EQ(got[i], got[4]) << i;
    EXPECT_GE(got[4].x, 4.5);
    EXPECT_LE(got[4].x, 5.5);
    EXPECT_NEAR(got[4].y, 11, 0.002);
    int32_t k;
    EXPECT_FALSE(findCollision(got[4], toArray(notch), 0.999, k));
    EXPECT_EQ(selfCrossings(got), 0);
    EXPECT_EQ(out, "");
}

// The points from a (included) to b (left out), n of them evenly spaced, as a flattened curve gives them.
void addRun(Ring& r, const Point2& a, const Point2& b, int32_t n) {
    for (int32_t k = 0; k < n; ++k) r.push_back(a + (b - a) * (static_cast<double>(k) / n));
}

TEST(OutlineOffset, SlotsNarrowerThanTwiceTheDistanceAreClipped) {
    // A counter-clockwise outline shaped like the letter e: a bar above a slot whose floor (the lower stroke's top)
    // falls away from the mouth, 2 below the bar there and 5 at the slot's end. Offset outwards by more than half the
    // mouth, the lower stroke's corner passes into the bar's offset many points along the outline, and the two sides of
    // the slot cross; what lies deeper is a pocket cut off from the outside.
    Ring e;
    addRun(e, {0, 0}, {18, 0}, 6);
    addRun(e, {18, 0}, {18, 5}, 2);
    addRun(e, {18, 5}, {4, 2}, 10);
    addRun(e, {4, 2}, {4, 7}, 2);
    addRun(e, {4, 7}, {20, 7}, 10);
    addRun(e, {20, 7}, {20, 14}, 3);
    addRun(e, {20, 14}, {0, 14}, 6);
    addRun(e, {0, 14}, {0, 0}, 6);
    ASSERT_GT(signedArea(e), 0);
    for (double d : {0.5, 1.5, 2.5, 4.0}) {
        std::string out;
        const Ring got = offset(Op::Sweep, e, d, &out);
        ASSERT_EQ(got.size(), e.size());
        EXPECT_EQ(selfCrossings(got), 0) << "distance " << d << " " << out;
    }
}

TEST(OutlineOffset, RingEdgesNeverRunAgainstTheirOutlineEdge) {
    // Counter-clockwise outlines with a short edge between two turns the same way (a small step in the top, a
    // small bevel in a notch), offset outwards by more than the short edge: the mitres overshoot it and its ring edge
    // would come out reversed, twisting the walls beside it.
    const Ring step = {{0, 0}, {10, 0}, {10, 10}, {5.2, 10}, {5, 9.8}, {0, 9.8}};
    const Ring notch = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5.3, 6}, {4.7, 6}, {4, 10}, {0, 10}};
    for (const Ring& outline : {step, notch})
        for (double d : {0.5, 1.0, 2.0}) {
            const Ring got = offset(Op::Sweep, outline, d);
            ASSERT_EQ(got.size(), outline.size());
            for (size_t i = 0; i < got.size(); ++i) {
                const size_t j = (i + 1) % got.size();
                EXPECT_GE((outline[j] - outline[i]).dot(got[j] - got[i]), 0) << "edge " << i << " distance " << d;
            }
            EXPECT_EQ(selfCrossings(got), 0) << "distance " << d;
        }
}

TEST(OutlineOffset, AHoleNarrowerThanTwiceTheDistanceCollapses) {
    // A thin clockwise triangle (a hole as nesting orients it): offset into it by more than its inner radius, its
    // offset lines meet on the far side, turned about, farther than the distance from every edge.
    const Ring sliver = {{401.1, 172}, {401.7, 172}, {401.169, 171.755}};
    ASSERT_LT(signedArea(sliver), 0);
    for (double d : {0.5, 1.0}) {
        const Ring got = offset(Op::Sweep, sliver, d);
        ASSERT_EQ(got.size(), 3u);
        const Point2 c = (sliver[0] + sliver[1] + sliver[2]) * (1.0 / 3);
        for (const Point2& q : got) {
            EXPECT_NEAR(q.x, c.x, 1e-9) << d;
            EXPECT_NEAR(q.y, c.y, 1e-9) << d;
        }
    }
}

// A triangular hole of a dingbat star, its corners doubled as the face's outline gives them, offset into it past its
// inner radius (about 4) as a deep bevel's widest ring is: nothing of the ring survives. As made, the point it shrinks
// to is a sharp corner's mitre point beyond the far side, clear of every edge and outside the hole; with the
// alternative asked for, it lies in the hole, and the alternative is said to apply.
TEST(OutlineOffset, AHoleShrunkToAPointKeepsItInsideWhereAsked) {
    const Ring hole = {{-12.928346686065197, 27.82969930768013},  {-34.112147651612759, 42.990654900670052},
                       {-34.112147651612759, 42.990654900670052}, {0.46729215979576111, 32.710280902683735},
                       {0.46729215979576111, 32.710280902683735}, {-12.928346686065197, 27.82969930768013}};
    ASSERT_LT(signedArea(hole), 0);
    auto inHole = [&](const Point2& q) {
        for (size_t i = 0; i < hole.size(); ++i) {
            const Point2 &a = hole[i], &b = hole[(i + 1) % hole.size()];
            if ((b - a).cross(q - a) > 0) return false;
        }
        return true;
    };
    for (const double d : {6.8, 7.2}) {
        for (const bool keepInside : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "d " << d << (keepInside ? " kept inside" : " as made"));
            OutlineOffsetter offsetter;
            offsetter.setRepairs(keepInside ? kKeepShrunkInside : 0);
            Array<Point2> Q(0, 10);
            (void)diagnosticsOf([&] { offsetter.offset(toArray(hole), d, Q); });
            EXPECT_NE(offsetter.takeRepairsSeen() & kKeepShrunkInside, 0);
            ASSERT_EQ(Q.count(), static_cast<int32_t>(hole.size()));
            for (const Point2& q : Q) {
                EXPECT_EQ(q, Q[0]);
                EXPECT_EQ(inHole(q), keepInside) << q.x << " " << q.y;
            }
        }
    }
}

// Numbers in [0, 1) from a seed, the same on every machine: random outlines that a failure names again.
std::function<double()> uniformFrom(uint32_t seed) {
    return [seed]() mutable {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
}

// The larger side of the outline's box: distances tried on it scale with it.
double outlineSize(const Ring& r) {
    double x0 = r[0].x, x1 = r[0].x, y0 = r[0].y, y1 = r[0].y;
    for (const Point2& p : r) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return std::max(x1 - x0, y1 - y0);
}

// Real glyph loops in font units, welded and resolved as a face's outline is, holes turned clockwise by nesting.
// Offsets loop l's outline P at d with these repairs by the engine kept across the test and by one of its own, and
// expects the same ring, to the bit, and the same repairs said; returns those.
uint8_t expectOffsetAsAlone(OutlineOffsetter& kept, const Array<Point2>& P, double d, uint8_t repairs, size_t l) {
    Array<Point2> Q(0, 10), own(0, 10);
    kept.setRepairs(repairs);
    kept.offset(P, d, Q);
    const uint8_t keptSeen = kept.takeRepairsSeen();
    OutlineOffsetter alone;
    alone.setRepairs(repairs);
    alone.offset(P, d, own);
    const uint8_t ownSeen = alone.takeRepairsSeen();
    EXPECT_EQ(int{keptSeen}, int{ownSeen}) << "loop " << l << " d " << d << " repairs " << int{repairs};
    EXPECT_EQ(Q.count(), own.count()) << "loop " << l << " d " << d << " repairs " << int{repairs};
    if (Q.count() == own.count()) {
        EXPECT_EQ(0, std::memcmp(Q.data(), own.data(), sizeof(Point2) * own.count()))
            << "loop " << l << " d " << d << " repairs " << int{repairs};
    }
    return ownSeen;
}

// Six stars of tips at radius 100 every `tipEvery` points and bays between them at random depths, each star `step`
// points more than the last, turned one way and the other in turn.
struct SpikyStars {
    int32_t points, step, tipEvery;
    double bayLeast, baySpread;
};

void addSpikyStars(Rings& loops, const SpikyStars& s, const std::function<double()>& next) {
    for (int32_t star = 0; star < 6; ++star) {
        Ring r;
        const int32_t n = s.points + s.step * star;
        for (int32_t i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n,
                         radius = 100 * (i % s.tipEvery == 0 ? 1.0 : s.bayLeast + s.baySpread * next());
            r.push_back({radius * std::cos(a), radius * std::sin(a)});
        }
        loops.push_back(star % 2 == 0 ? r : reversed(r));
    }
}

Rings glyphFixtureLoops() {
    Rings loops;
    for (const char* file :
         {"dejavu-sans-bold-TY.txt", "dejavu-sans-accented.txt", "liberation-serif-italic-f-paren.txt"}) {
        Rings rings = readLoopFixture(file);
        EXPECT_FALSE(rings.empty()) << file;
        PolyShape2 s = shapeOf(rings);
        diagnosticsOf([&] {
            s.weld(0.001);
            s.organizeLoops();
            s = resolveOverlaps(std::move(s));
        });
        for (const Ring& r : loopsOf(s)) loops.push_back(r);
    }
    return loops;
}

TEST(OutlineOffset, ShortcutsGiveTheRingsOfTheFullSearch) {
    // Real glyph loops (font units, holes turned clockwise by nesting) and random stars with spikes, slots and
    // nearly straight runs, each offset ring after ring as a bevel's sweep does (growing distances, then the same
    // again), once with the repair's shortcuts and once without: every ring and every diagnostic agrees, bit for bit.
    Rings loops = glyphFixtureLoops();
    const size_t glyphLoops = loops.size();
    auto next = uniformFrom(12345u);
    for (int star = 0; star < 40; ++star) {
        Ring r;
        const int n = 5 + star * 3;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n, radius = 100 * (0.2 + next());
            r.push_back({radius * std::cos(a), radius * std::sin(a)});
        }
        loops.push_back(star % 2 == 0 ? r : reversed(r));
    }
    // Corners turning by just under, about and just over the sharp turn of 30 degrees, either way, each point doubled
    // so that the short-edge rule at sharp turns decides where the ring's points go.
    for (const int sides : {11, 12, 13}) {
        Ring doubled;
        for (const Point2& p : regularPolygon(sides, 50)) {
            doubled.push_back(p);
            doubled.push_back(p);
        }
        loops.push_back(doubled);
        loops.push_back(reversed(doubled));
    }
    // An outline with a point that is not a number, and one with a point at infinity.
    Ring broken = regularPolygon(24, 50);
    broken[5].x = std::nan("");
    loops.push_back(broken);
    broken = regularPolygon(24, 50);
    broken[7].y = HUGE_VAL;
    loops.push_back(broken);
    const double glyphSteps[] = {3, 12, 30, 55, 90, 140, 90, 30};
    // A negative distance last: the front face's offset, where the short-edge rule turns with the distance's sign.
    const double starSteps[] = {0.5, 2, 5, 9, 14, 20, 5, -3};
    // offsetter: an engine kept across the rings of one loop, as the sweep keeps it; none: an engine of its own for
    // every ring.
    auto ringsOf = [&](const Ring& loop, bool glyph, OutlineOffsetter* offsetter, std::string& text) {
        Rings out;
        text = diagnosticsOf([&] {
            const double* steps = glyph ? glyphSteps : starSteps;
            const size_t count = glyph ? std::size(glyphSteps) : std::size(starSteps);
            Array<Point2> q(0, 10);
            for (size_t k = 0; k < count; ++k) {
                if (offsetter != nullptr)
                    offsetter->offset(toArray(loop), steps[k], q);
                else
                    offsetOutline(toArray(loop), steps[k], q);
                out.push_back(toRing(q));
                if (offsetter != nullptr)
                    offsetter->offsetFrontFace(toArray(loop), steps[k], q);
                else
                    offsetOutline2(toArray(loop), steps[k], q);
                out.push_back(toRing(q));
            }
        });
        return out;
    };
    // One engine with shortcuts and one without, each kept across every loop, as a sweep keeps its engine.
    OutlineOffsetter withShortcuts, withoutShortcuts;
    withoutShortcuts.setShortcuts(false);
    for (size_t l = 0; l < loops.size(); ++l) {
        std::string fast, full, alone;
        const Rings with = ringsOf(loops[l], l < glyphLoops, &withShortcuts, fast);
        const Rings without = ringsOf(loops[l], l < glyphLoops, &withoutShortcuts, full);
        const Rings fresh = ringsOf(loops[l], l < glyphLoops, nullptr, alone);
        ASSERT_EQ(with.size(), without.size());
        ASSERT_EQ(with.size(), fresh.size());
        for (size_t k = 0; k < with.size(); ++k) {
            ASSERT_EQ(with[k].size(), without[k].size()) << "loop " << l << " ring " << k;
            EXPECT_EQ(0, std::memcmp(with[k].data(), without[k].data(), sizeof(Point2) * with[k].size()))
                << "loop " << l << " ring " << k;
            ASSERT_EQ(with[k].size(), fresh[k].size()) << "loop " << l << " ring " << k;
            EXPECT_EQ(0, std::memcmp(with[k].data(), fresh[k].data(), sizeof(Point2) * with[k].size()))
                << "loop " << l << " ring " << k << " (engine kept against one of its own)";
        }
        // The engines kept say what they did at each ring they made; a ring made again from what the engine kept says
        // nothing, so the engines of their own say more.
        EXPECT_EQ(fast, full) << "loop " << l;
    }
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

// An outline of some hundreds of edges (several words of edge marks) whose long edges sit in many cells: a comb of
// 150 teeth of uneven heights over one long base.
Array<Point2> longComb() {
    Array<Point2> P(0, 400);
    P.append(Point2(0, 0));
    P.append(Point2(300, 0));
    for (int32_t t = 149; t >= 0; --t) {
        P.append(Point2(2.0 * t + 1.5, 10 + (t % 7)));
        P.append(Point2(2.0 * t + 1.0, 3));
        P.append(Point2(2.0 * t + 0.5, 10 + (t % 5)));
    }
    P.append(Point2(0, 12));
    return P;
}

// The pull-back's search through the grid against the search of every edge, on an outline of some hundreds of edges
// (several words of edge marks) whose long edges sit in many cells: a comb of 150 teeth over one long base, ways from
// above the teeth down past them, across them, and along the base. Both engines give the same point and edge, to the
// bit.
TEST(OutlineOffset, PullBackThroughTheGridFindsWhatEveryEdgeFinds) {
    const Array<Point2> P = longComb();
    OutlineOffsetter grid, everyEdge;
    everyEdge.setShortcuts(false);
    const struct Way {
        Point2 from, to;
        double dist;
    } ways[] = {
        {{101.2, 40}, {101.2, 1.5}, 0.4},  // down onto a tooth's gap and the base
        {{-20, 6}, {320, 6}, 0.3},         // across every tooth
        {{150, 1.2}, {299, 1.2}, 0.5},     // along the base, clear of it by more than the distance
        {{299.5, 30}, {0.5, -30}, 0.25},   // a long diagonal through the comb
        {{60.25, 2.5}, {60.25, 2.5}, 1.0}, // a way of no length
    };
    for (const Way& w : ways) {
        Point2 r1, r2;
        int32_t e1 = -7, e2 = -7;
        grid.pullBack(w.from, w.to, P, w.dist, r1, e1);
        everyEdge.pullBack(w.from, w.to, P, w.dist, r2, e2);
        EXPECT_EQ(e1, e2) << w.from.x << "," << w.from.y;
        EXPECT_EQ(0, std::memcmp(&r1, &r2, sizeof r1)) << w.from.x << "," << w.from.y;
    }
}

// An edge the marks found near a ring point before is tested alone at the point's later rings, and where it is near
// the search through the grid answers true: on the comb above, at points on a lattice that meets the teeth's ends and
// the base exactly and at distances that reach a tooth exactly from the lattice, each edge near a point (tested
// alone) says the search finds one, every edge tested alone agrees with the search as a whole, and the edge the
// search gives is near.
TEST(OutlineOffset, AnEdgeNearAPointSaysTheSearchFindsOne) {
    const Array<Point2> P = longComb();
    OutlineCorners corners;
    corners.prepare(P, true, 1);
    const OutlineIndex index(P, corners.lines, corners.edgeBoxes.data(), true, corners.stamp, corners.index);
    ASSERT_NE(index.grid(), nullptr);
    int32_t nearPoints = 0;
    for (const double dist : {0.25, 0.5, 1.0, 3.0}) {
        for (int32_t ix = -8; ix <= 1208; ix += 3) {
            for (int32_t iy = -8; iy <= 72; ++iy) {
                const Point2 X(ix * 0.25, iy * 0.25);
                bool anyEdge = false;
                for (int32_t e = 0; e < P.count(); ++e) anyEdge = anyEdge || index.edgeNear(X, dist, e);
                int32_t found = -1;
                const bool search = index.anyNear(X, dist, found);
                ASSERT_EQ(anyEdge, search) << X.x << "," << X.y << " dist " << dist;
                ASSERT_EQ(search, index.anyNear(X, dist)) << X.x << "," << X.y << " dist " << dist;
                if (search) {
                    EXPECT_TRUE(index.edgeNear(X, dist, found)) << X.x << "," << X.y << " dist " << dist;
                    ++nearPoints;
                }
            }
        }
    }
    EXPECT_GT(nearPoints, 1000);
}

// A disc of radius 20 with a channel 2 wide (radii 10 to 12) curving a quarter and a half round its middle, reached
// by a slot from the rim at 135 degrees, offset by 3: the offsets of the channel's two sides pass through each other
// all along it. Collapsed as one run onto one point, the channel's walls would fan across the inner disc; stopped at
// the channel's middle, every ring point stays on its own side of the middle (radius 11), where it stopped on its
// way out, and the repair says it could apply.
struct ChannelDisc {
    Array<Point2> P{0, 400};
    Array<int8_t> side{0, 400}; // -1 inner wall, 1 outer wall of the channel, 0 elsewhere
};

ChannelDisc channelDisc() {
    ChannelDisc disc;
    auto at = [&](double r, double degrees, int8_t wall) {
        const double a = degrees * M_PI / 180;
        disc.P.append(Point2(r * std::cos(a), r * std::sin(a)));
        disc.side.append(wall);
    };
    for (int32_t a = 136; a <= 494; a += 2) at(20, a, 0); // the rim, counter-clockwise
    for (int32_t r = 19; r > 12; --r) at(r, 134, 0);      // into the slot
    for (int32_t a = 134; a >= 0; a -= 2) at(12, a, 1);   // the channel's outer wall, back to its end
    for (int32_t a = 0; a <= 270; a += 2) at(10, a, -1);  // its inner wall, round to its other end
    for (int32_t a = 270; a >= 136; a -= 2) at(12, a, 1); // the outer wall again, back to the slot
    for (int32_t r = 13; r < 20; ++r) at(r, 136, 0);      // out of the slot
    return disc;
}

TEST(OutlineOffset, ARunAlongACurvedChannelStopsAtItsMiddle) {
    const ChannelDisc disc = channelDisc();
    const Array<Point2>& P = disc.P;
    const Array<int8_t>& side = disc.side;
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped at the middle" : "collapsed");
        Array<Point2> Q(0, 400);
        OutlineOffsetter offsetter;
        EXPECT_EQ(offsetter.takeRepairsSeen(), 0);
        offsetter.setRepairs(stop ? kStopAtMidline : 0);
        (void)diagnosticsOf([&] { offsetter.offset(P, 3, Q); });
        EXPECT_NE(offsetter.takeRepairsSeen() & kStopAtMidline, 0);
        EXPECT_EQ(offsetter.takeRepairsSeen(), 0);
        ASSERT_EQ(Q.count(), P.count());
        int32_t wrongSide = 0, checked = 0;
        for (int32_t i = 0; i < P.count(); ++i) {
            // The channel's walls away from its ends and from the slot.
            const double a = std::atan2(P[i].y, P[i].x) * 180 / M_PI;
            if (side[i] == 0 || std::fabs(a - 135) < 25 || a < 20 || a > 250 || (a < 0 && a > -110)) continue;
            ++checked;
            const double r = Q[i].length();
            const bool ok = side[i] > 0 ? r > 11 && r < 12 : r < 11 && r > 10;
            wrongSide += !ok;
            if (stop) {
                EXPECT_TRUE(ok) << "point " << i << " of wall " << int{side[i]} << " at radius " << r;
                EXPECT_NEAR(r, 11, 0.02) << i;
            }
        }
        EXPECT_GT(checked, 100);
        if (!stop) {
            EXPECT_GT(wrongSide, 0);
        }
    }
}

// The sweep of a loop offsets its mates' outlines between its own rings and tries each alternative repair on every
// ring. One engine kept across outlines taken in turn, in groups that fit among the outlines it keeps and in groups
// that do not, each ring made with every set of alternatives the sweep tries, gives every ring, and the repairs it
// says it could apply, as an engine of its own gives them, bit for bit: whether it works an outline out afresh,
// takes it from those it kept, or takes a ring made with other alternatives that ring could not have applied.
TEST(OutlineOffset, AKeptEngineGivesTheRingsOfAnEngineOfItsOwnWhateverItOffsetBefore) {
    Rings loops = glyphFixtureLoops();
    loops.push_back(toRing(channelDisc().P));
    // Distances as fractions of each outline's size, from a hair to past the half widths of its stems and channels.
    std::vector<std::vector<double>> steps;
    for (const Ring& r : loops) {
        const double size = outlineSize(r);
        steps.push_back({0.01 * size, 0.04 * size, 0.08 * size, 0.15 * size, 0.04 * size});
    }
    const uint8_t repairSets[] = {0,
                                  kJoinFolds,
                                  kCollapseFromRunEnd,
                                  kJoinFolds | kCollapseFromRunEnd,
                                  kStopAtMidline,
                                  kStopAtMidline | kJoinFolds,
                                  kStopEveryPointAtMidline,
                                  kStopEveryPointAtMidline | kStopAtMidline,
                                  kKeepShrunkInside};
    uint8_t seenAnywhere = 0;
    for (const size_t group : {size_t{3}, size_t{6}}) {
        SCOPED_TRACE(::testing::Message() << "outlines in turn: " << group);
        OutlineOffsetter kept;
        (void)diagnosticsOf([&] {
            for (size_t first = 0; first < loops.size(); first += group)
                for (const uint8_t repairs : repairSets)
                    for (size_t k = 0; k < steps[first].size(); ++k)
                        for (size_t l = first; l < std::min(loops.size(), first + group); ++l) {
                            const Array<Point2> P = toArray(loops[l]);
                            const double d = steps[l][k];
                            seenAnywhere |= expectOffsetAsAlone(kept, P, d, repairs, l);
                        }
        });
    }
    // The outlines give every alternative something to apply somewhere, so the kept rings are taken across them.
    for (const uint8_t repair : {kJoinFolds, kCollapseFromRunEnd, kStopAtMidline, kStopEveryPointAtMidline})
        EXPECT_NE(seenAnywhere & repair, 0) << int{repair};
}

// The sweep tries each alternative on every ring of a loop, so an engine offsets one outline at the same distance
// again and again with other alternatives, and takes the ring as marked before its collapse, and the pull-backs of its
// runs, from the first time; a ring stopped at the middle takes the marks of the ring made without the stops at its
// distance, its stopped points clear. Holes with their corners doubled (as a face's outline gives them) offset past
// their inner width, where no point stays clear and the collapse keeps sharp corners' mitre points by the alternatives,
// spiky stars whose runs collapse one beside the next, glyph loops and a channel, their rings made at growing distances
// under one set of alternatives after another, as the sweep tries them: every ring, and the repairs it says it could
// apply, are an engine of its own's, bit for bit.
TEST(OutlineOffset, RingsMarkedAtADistanceServeEveryAlternativeTriedThere) {
    Rings loops = glyphFixtureLoops();
    loops.push_back(toRing(channelDisc().P));
    auto next = uniformFrom(4242u);
    // Spiky stars: deep bays whose runs collapse from either end, one run beside the next.
    addSpikyStars(loops, {24, 9, 3, 0.1, 0.6}, next);
    const size_t firstHole = loops.size();
    for (int32_t hole = 0; hole < 24; ++hole) {
        Ring r;
        const int32_t corners = 3 + hole % 3;
        for (int32_t i = 0; i < corners; ++i) {
            // Clockwise, the corners at uneven angles and radii, so that some turn sharply and some do not.
            const double a = -2 * M_PI * (i + 0.6 * next()) / corners, radius = 10 * (0.3 + next());
            const Point2 p(radius * std::cos(a), radius * std::sin(a));
            r.push_back(p);
            r.push_back(p);
        }
        loops.push_back(r);
    }
    const uint8_t repairSets[] = {0,
                                  kKeepShrunkInside,
                                  kJoinFolds,
                                  kCollapseFromRunEnd,
                                  kStopAtMidline,
                                  kStopEveryPointAtMidline,
                                  kStopEveryPointAtMidline | kKeepShrunkInside,
                                  kStopEveryPointAtMidline | kStopAtMidline,
                                  kKeepShrunkInside | kCollapseFromRunEnd,
                                  0};
    uint8_t seenInHoles = 0;
    OutlineOffsetter kept;
    (void)diagnosticsOf([&] {
        for (size_t l = 0; l < loops.size(); ++l) {
            const Array<Point2> P = toArray(loops[l]);
            const double size = outlineSize(loops[l]);
            for (const uint8_t repairs : repairSets)
                for (const double f : {0.05, 0.2, 0.45, 0.8}) {
                    const double d = f * size;
                    const uint8_t ownSeen = expectOffsetAsAlone(kept, P, d, repairs, l);
                    if (l >= firstHole) seenInHoles |= ownSeen;
                }
        }
    });
    EXPECT_NE(seenInHoles & kKeepShrunkInside, 0);
}

// Only the join of folded bands reads kJoinFolds, so a ring made with it at a distance and alternatives already tried
// without it (or the other way round) is joined from the collapse made then. Glyph loops, a channel and spiky stars,
// at distances where the join sees folds, each ring made with and without the join in both orders, beside each set
// of alternatives the sweep combines the join with and before the next: every ring, and the repairs it says it could
// apply, are an engine of its own's, bit for bit.
TEST(OutlineOffset, RingsWithAndWithoutTheJoinOfFoldsShareTheirCollapse) {
    Rings loops = glyphFixtureLoops();
    loops.push_back(toRing(channelDisc().P));
    auto next = uniformFrom(909u);
    addSpikyStars(loops, {24, 9, 3, 0.1, 0.6}, next);
    const uint8_t bases[] = {0,
                             kCollapseFromRunEnd,
                             kStopAtMidline,
                             kStopEveryPointAtMidline,
                             kStopEveryPointAtMidline | kStopAtMidline,
                             kKeepShrunkInside};
    int32_t folded = 0;
    (void)diagnosticsOf([&] {
        for (const bool joinFirst : {false, true}) {
            OutlineOffsetter kept;
            for (size_t l = 0; l < loops.size(); ++l) {
                const Array<Point2> P = toArray(loops[l]);
                const double size = outlineSize(loops[l]);
                for (const double f : {0.05, 0.2, 0.45})
                    for (const uint8_t base : bases) {
                        const uint8_t joined = static_cast<uint8_t>(base | kJoinFolds);
                        const uint8_t seen = expectOffsetAsAlone(kept, P, f * size, joinFirst ? joined : base, l);
                        expectOffsetAsAlone(kept, P, f * size, joinFirst ? base : joined, l);
                        folded += (seen & kJoinFolds) != 0;
                    }
            }
        }
    });
    EXPECT_GT(folded, 10);
}

// Outlines whose far edges come near their points, for the stops at a channel's middle: the glyph fixtures, a
// channel, a comb of uneven teeth and spiky stars drawn from next.
Rings farEdgeOutlines(const std::function<double()>& next) {
    Rings loops = glyphFixtureLoops();
    loops.push_back(toRing(channelDisc().P));
    Ring comb = {{0, 0}, {60, 0}};
    for (int32_t t = 19; t >= 0; --t) {
        comb.push_back({3.0 * t + 2.5, 20.0 + t % 4});
        comb.push_back({3.0 * t + 2.0, 2});
        comb.push_back({3.0 * t + 1.0, 2});
        comb.push_back({3.0 * t + 0.5, 20.0 + t % 3});
    }
    loops.push_back(comb);
    addSpikyStars(loops, {30, 17, 2, 0.15, 0.5}, next);
    return loops;
}

// A channel 1 wide and 45 long, a hole of 16 points a side: its walls' ways across it meet the middle at a fiftieth
// of its size.
Ring straightChannel() {
    Ring straight;
    for (int32_t k = 0; k < 16; ++k) straight.push_back({3.0 * k, 0});
    for (int32_t k = 15; k >= 0; --k) straight.push_back({3.0 * k, 1});
    return reversed(straight);
}

// One outline's points made ready for stops at the middle, and what a run of its stops keeps. stop() makes a stop
// keeping what the stops before it found and again by a search keeping nothing, and counts it: a stop that differs by
// a bit fails the test (the first one of the outline reported).
struct StopsAlongOutline {
    explicit StopsAlongOutline(const Ring& loop) : P(toArray(loop)), size(outlineSize(loop)) {
        grid.build(P);
        closedOutlineNormals(P, N);
    }
    void stop(int32_t i, const Point2& q, double d, bool own) {
        const Point2 got = midlineStop(P, i, q, d, &grid, nearKept, &kept, own);
        const Point2 want = midlineStop(P, i, q, d, &grid, nearOwn, nullptr, own);
        if (std::memcmp(&got, &want, sizeof got) != 0 && ++differ == 1)
            ADD_FAILURE() << "point " << i << " stops at (" << got.x << ", " << got.y << "), the full search at ("
                          << want.x << ", " << want.y << ")";
        ++tried;
        if (!(got == q)) ++stoppedShort;
    }
    Array<Point2> P;
    double size;
    SegmentGrid2 grid;
    Array<Point2> N{0, 10};
    OutlineCorners kept;
    Array<NearEdge> nearKept{0, 10}, nearOwn{0, 10};
    int32_t tried = 0, stoppedShort = 0, differ = 0;
};

// How many stops were tried, and how many stopped short of their way's end.
struct StopCounts {
    int32_t tried = 0, stoppedShort = 0;
};

// Each outline made ready in turn, and each of its points given to stops(o, i), which makes the point's stops through
// o.stop: the stops counted over all the outlines.
template <class Stops>
StopCounts stopEveryPoint(const Rings& loops, Stops stops) {
    StopCounts counts;
    for (size_t l = 0; l < loops.size(); ++l) {
        SCOPED_TRACE("loop " + std::to_string(l));
        StopsAlongOutline o(loops[l]);
        for (int32_t i = 0; i < o.P.count(); ++i) stops(o, i);
        counts.tried += o.tried;
        counts.stoppedShort += o.stoppedShort;
    }
    return counts;
}

// The stops at a channel's middle settle most points from what the engine keeps of the outline's far edges round
// each point, found at the first ring that asks and sought farther as later rings reach farther. Rings made so, with
// distances growing, shrinking and growing again over outlines whose far edges come near (a comb's teeth, a channel,
// glyphs, spiky stars), are the rings of an engine that searches every point afresh, bit for bit, with the same
// repairs seen; and the stops change the rings, so the settled points are among those tested.
TEST(OutlineOffset, MidlineStopsFromKeptFarEdgesGiveTheRingsOfTheFullSearch) {
    auto next = uniformFrom(777u);
    const Rings loops = farEdgeOutlines(next);
    // Fractions of each outline's size: growing, back down, and past the first reach.
    const double fractions[] = {0.01, 0.03, 0.08, 0.02, 0.15, 0.05, 0.3, 0.01};
    const uint8_t repairSets[] = {kStopEveryPointAtMidline, kStopAtMidline, kStopEveryPointAtMidline | kStopAtMidline,
                                  kStopEveryPointAtMidline | kJoinFolds};
    OutlineOffsetter kept, full, plain;
    full.setShortcuts(false);
    plain.setShortcuts(false);
    size_t stoppedRings = 0;
    (void)diagnosticsOf([&] {
        for (size_t l = 0; l < loops.size(); ++l) {
            const Array<Point2> P = toArray(loops[l]);
            const double size = outlineSize(loops[l]);
            for (const uint8_t repairs : repairSets)
                for (const double f : fractions) {
                    const double d = f * size;
                    Array<Point2> Q(0, 10), R(0, 10), unstopped(0, 10);
                    kept.setRepairs(repairs);
                    full.setRepairs(repairs);
                    kept.offset(P, d, Q);
                    full.offset(P, d, R);
                    EXPECT_EQ(int{kept.takeRepairsSeen()}, int{full.takeRepairsSeen()})
                        << "loop " << l << " d " << d << " repairs " << int{repairs};
                    ASSERT_EQ(Q.count(), R.count());
                    EXPECT_EQ(0, std::memcmp(Q.data(), R.data(), sizeof(Point2) * R.count()))
                        << "loop " << l << " d " << d << " repairs " << int{repairs};
                    plain.offset(P, d, unstopped);
                    if (std::memcmp(unstopped.data(), R.data(), sizeof(Point2) * R.count()) != 0) ++stoppedRings;
                }
        }
    });
    EXPECT_GT(stoppedRings, loops.size());
}

// A point's stops at the middle read the far edges an earlier stop of the point gathered where its way's box and
// widest bound lie within theirs, and the far edges kept round the point, nearest box first, for a try whose bound
// (or ceiling) past its distance from the point they reach. Stops of every point of outlines whose far edges come near
// (glyphs, a channel, a comb, spiky stars), one after another along one direction and others: ways growing a little,
// a lot and shrinking, some short ways with distances far past their length (a bound wider than the box would
// suggest), by each rule of bound. Each is the stop of a search without anything kept, bit for bit, and many stop
// short of their way's end.
TEST(OutlineOffset, StopsFromFarEdgesKeptByEarlierStopsGiveTheStopsOfTheFullSearch) {
    auto next = uniformFrom(2027u);
    const Rings loops = farEdgeOutlines(next);
    // Per stop: the way's length and the distance as fractions of the outline's size, and whether the bound is the
    // own edges' distance. The direction turns at the marked stops.
    struct Stop {
        double way, d;
        bool own, turn;
    };
    const Stop stops[] = {{0.01, 0.01, true, false},   {0.015, 0.015, true, false}, {0.03, 0.03, true, false},
                          {0.02, 0.1, false, false},   {0.005, 0.3, false, false},  {0.05, 0.05, true, false},
                          {0.045, 0.045, true, false}, {0.2, 0.2, true, false},     {0.01, 0.01, false, true},
                          {0.012, 0.4, false, false},  {0.1, 0.1, true, false},     {0.09, 0.09, false, false},
                          {0.1, 0.01, false, true},    {0.1, 0.1, false, false},    {0.05, 0.2, false, false},
                          {0.15, 0.02, false, true},   {0.15, 0.15, false, false},  {0.2, 0.03, true, true},
                          {0.2, 0.2, false, false}};
    const StopCounts counts = stopEveryPoint(loops, [&](StopsAlongOutline& o, int32_t i) {
        double angle = 6.283185307179586 * next();
        for (const Stop& s : stops) {
            if (s.turn) angle = 6.283185307179586 * next();
            o.stop(i, o.P[i] + Point2(std::cos(angle), std::sin(angle)) * (s.way * o.size), s.d * o.size, s.own);
        }
    });
    EXPECT_GT(counts.stoppedShort, counts.tried / 20);
}

// A point's own stop, once a far edge was found within the reach sought round the point and the clear stretch of its
// way is the least the edges found give, seeks no farther however far its way reaches: the floor and the stretch stay
// as they are, and the tries read the kept edges where they reach, else gather or seek for themselves. Stops of every
// point of outlines whose far edges come near (glyphs, a channel, a comb, spiky stars, and a channel 1 wide whose far
// side runs straight across), along the point's normal and then against it, each way half as long again as the last,
// past the reach sought for the one before: each is the stop of a search without anything kept, bit for bit, many ask
// past the reach with a far edge within it, and many stop short.
TEST(OutlineOffset, OwnStopsPastAFarEdgeFoundGiveTheStopsOfTheFullSearch) {
    auto next = uniformFrom(3131u);
    Rings loops = farEdgeOutlines(next);
    loops.push_back(straightChannel());
    // Per stop: the way's length as a fraction of the outline's size, and whether the way turns to the other side.
    struct Stop {
        double way;
        bool turn;
    };
    const Stop stops[] = {{0.004, false}, {0.006, false}, {0.009, false}, {0.014, false}, {0.021, false},
                          {0.032, false}, {0.05, false},  {0.08, false},  {0.12, false},  {0.2, false},
                          {0.006, true},  {0.01, false},  {0.016, false}, {0.025, false}, {0.04, false},
                          {0.06, false},  {0.1, false},   {0.16, false},  {0.25, false}};
    int32_t pastReach = 0;
    const StopCounts counts = stopEveryPoint(loops, [&](StopsAlongOutline& o, int32_t i) {
        const OutlineCorners& kept = o.kept;
        double side = 1;
        for (const Stop& s : stops) {
            if (s.turn) side = -side;
            const double length = s.way * o.size;
            // A stop asking well past the reach sought, with a far edge well within it and a clear stretch well short
            // of what the reach allows.
            if (kept.farReady && kept.farReach[i] > 0 && kept.farFloor[i] < 0.9 * kept.farReach[i] &&
                kept.wayClear[i] >= 0 && kept.wayClear[i] < 0.4 * kept.wayFrom[i] &&
                2 * length > 1.1 * kept.farReach[i])
                ++pastReach;
            o.stop(i, o.P[i] + o.N[i] * (side * length), length, true);
        }
    });
    EXPECT_GT(pastReach, counts.tried / 20);
    EXPECT_GT(counts.stoppedShort, counts.tried / 10);
}

// The stops of a collapsed run, whose bound is the way's fraction of the distance, take the inner stretch of a point's
// way as clear from its far edges' nearest points (to P[i], and to points near the middle), worked out for a direction
// and the bound's slope (the distance over the way's length) and kept for later ways along it no steeper; take a try
// as past the middle where a far edge an earlier try found nearer than its bound is nearer than this one's; and read
// the far edges the point's first stop kept, without seeking farther, for a try they reach past. Stops of every point
// of outlines whose far edges come near (glyphs, a channel, a comb, spiky stars, and a channel whose far side runs
// straight across), along the point's normal and then against it, with ways ending short of the middle, about on it
// and past it and the slope growing and shrinking from stop to stop: each is the stop of a search without anything
// kept, bit for bit, and many stop short of their way's end.
TEST(OutlineOffset, RunStopsFromKeptClearStretchesGiveTheStopsOfTheFullSearch) {
    auto next = uniformFrom(4242u);
    Rings loops = farEdgeOutlines(next);
    loops.push_back(straightChannel());
    // Per stop: the way's length as a fraction of the outline's size, the distance over the way's length, and whether
    // the way turns to the other side of the point.
    struct Stop {
        double way, slope;
        bool turn;
    };
    const Stop stops[] = {{0.01, 1, false},  {0.012, 1, false}, {0.02, 0.6, false},  {0.015, 1.4, false},
                          {0.011, 1, false}, {0.05, 1, false},  {0.011, 0.3, false}, {0.1, 1, false},
                          {0.2, 0.6, false}, {0.03, 1, true},   {0.02, 1.4, false},  {0.1, 0.3, false},
                          {0.1, 1, false},   {0.0105, 1, false}};
    const StopCounts counts = stopEveryPoint(loops, [&](StopsAlongOutline& o, int32_t i) {
        double side = 1;
        for (const Stop& s : stops) {
            if (s.turn) side = -side;
            const double length = s.way * o.size;
            o.stop(i, o.P[i] + o.N[i] * (side * length), s.slope * length, false);
        }
    });
    EXPECT_GT(counts.stoppedShort, counts.tried / 20);
}

// The stops at a channel's middle read only the far edges, those more than five edges from the point along the
// outline at both ends. A hole that is a channel 1 wide, offset by 0.8 so that the offsets of its two sides pass each
// other (without the stops the ring shrinks to a point): with six points a side every edge is near every point along
// the outline, and the stops leave the ring as it is without them; with ten a side, the points along the middle of
// each side meet the other side's edges as far ones and stop straight across from their outline points, in the
// channel's middle.
TEST(OutlineOffset, StopsAtTheMiddleReadOnlyEdgesFarAlongTheOutline) {
    struct Case {
        int32_t perSide;
        bool stops;
    };
    const Case cases[] = {{4, false}, {6, false}, {10, true}};
    qx::test::eachCase(cases, [&](const Case& c) {
        Ring channel;
        for (int32_t k = 0; k < c.perSide; ++k) channel.push_back({3.0 * k, 0});
        for (int32_t k = c.perSide - 1; k >= 0; --k) channel.push_back({3.0 * k, 1});
        const Array<Point2> P = toArray(reversed(channel));
        Array<Point2> stopped(0, 10), unstopped(0, 10);
        OutlineOffsetter offsetter;
        (void)diagnosticsOf([&] {
            offsetter.offset(P, 0.8, unstopped);
            offsetter.setRepairs(kStopEveryPointAtMidline);
            offsetter.offset(P, 0.8, stopped);
        });
        ASSERT_EQ(stopped.count(), P.count());
        ASSERT_EQ(unstopped.count(), P.count());
        if (!c.stops) {
            EXPECT_EQ(0, std::memcmp(stopped.data(), unstopped.data(), sizeof(Point2) * P.count()));
            return;
        }
        const int32_t n = P.count();
        for (int32_t i = 0; i < n; ++i) {
            // Points 0 .. perSide - 1 run along one side, the rest back along the other.
            const int32_t along = i < c.perSide ? i : n - 1 - i;
            if (along < 3 || along > c.perSide - 4) continue;
            EXPECT_EQ(stopped[i].x, P[i].x) << "point " << i;
            EXPECT_NEAR(stopped[i].y, 0.5, 0.01) << "point " << i;
        }
    });
}

// The stops at a channel's middle take the inner stretch of a point's way as clear once the far edges are known round
// the point, for every later ring of the outline. Channels whose far side runs straight across from the stopping
// points, slants away from them, and curves round them, offset at distances that end the ways a hair short of the
// middle, on it and a hair past it, in an order that works the clear stretches out at a long way and at a short one
// first, each ring by both rules of corners in turn: every ring is that of an engine that searches every point afresh,
// bit for bit, and the rings of the channels alone are stopped at the middle at some distances and left as mitred at
// others.
TEST(OutlineOffset, StopsNearTheMiddleGiveTheRingsOfTheFullSearch) {
    struct Case {
        const char* name;
        Ring outline;
        double middle; // the distance that ends the ways along the channel's walls at its middle
        bool longFirst;
        bool onlyChannel; // nothing but the channel stops the ways (the disc's slot stops some at every distance)
    };
    // A channel 1 wide and 45 long, and one widening from 1 to 3.25 along it (its far side slanting away from
    // each point's way), both holes of 16 points a side.
    Ring straight, widening;
    for (int32_t k = 0; k < 16; ++k) {
        straight.push_back({3.0 * k, 0});
        widening.push_back({3.0 * k, 0});
    }
    for (int32_t k = 15; k >= 0; --k) {
        straight.push_back({3.0 * k, 1});
        widening.push_back({3.0 * k, 1 + 0.05 * 3 * k});
    }
    // Where the far edge lies (1 + margin) times as far as the outline point: a thousandth past half the width.
    const double halfStraight = 1 / 2.001;
    const Ring disc = toRing(channelDisc().P);
    const Case cases[] = {
        {"straight, long ways first", reversed(straight), halfStraight, true, true},
        {"straight, short ways first", reversed(straight), halfStraight, false, true},
        {"widening", reversed(widening), halfStraight, true, true},
        {"curved", disc, 2 / 2.001, true, false},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        SCOPED_TRACE(c.name);
        const Array<Point2> P = toArray(c.outline);
        std::vector<double> fractions = {0.5, 0.9, 0.999, 0.9999, 0.99999, 1 - 1e-7, 1, 1 + 1e-7, 1.0001, 1.01, 1.5};
        if (c.longFirst) std::reverse(fractions.begin(), fractions.end());
        OutlineOffsetter kept, full, plain;
        kept.setRepairs(kStopEveryPointAtMidline);
        full.setRepairs(kStopEveryPointAtMidline);
        full.setShortcuts(false);
        int32_t stopped = 0, mitred = 0;
        (void)diagnosticsOf([&] {
            for (const double f : fractions)
                for (const Op op : {Op::Sweep, Op::Front}) {
                    const double d = f * c.middle;
                    Array<Point2> Q(0, 10), R(0, 10), unstopped(0, 10);
                    if (op == Op::Sweep) {
                        kept.offset(P, d, Q);
                        full.offset(P, d, R);
                        plain.offset(P, d, unstopped);
                    } else {
                        kept.offsetFrontFace(P, d, Q);
                        full.offsetFrontFace(P, d, R);
                        plain.offsetFrontFace(P, d, unstopped);
                    }
                    ASSERT_EQ(Q.count(), R.count()) << "d " << d;
                    EXPECT_EQ(0, std::memcmp(Q.data(), R.data(), sizeof(Point2) * R.count()))
                        << "d " << d << (op == Op::Sweep ? " sweep" : " front");
                    ASSERT_EQ(unstopped.count(), R.count());
                    if (std::memcmp(unstopped.data(), R.data(), sizeof(Point2) * R.count()) != 0)
                        ++stopped;
                    else
                        ++mitred;
                }
        });
        EXPECT_GT(stopped, 0);
        if (c.onlyChannel) {
            EXPECT_GT(mitred, 0);
        }
    });
}

// The collision search passes over edges too short to measure a distance across, so a ring point it finds clear may
// still lie near a chain of them, and on its other side: a square with a slot 2 wide and 10 deep in its top, the slot
// drawn with edges a fortieth long. Offset by more than the slot's width, the ring points of its walls pass through
// the other wall unmeasured and land inside the square, close to the ring points of the slot's floor, which lie in
// the slot; the sides the engine gives them with its shortcuts are those of the full search.
TEST(OutlineOffset, ChainsOfEdgesTooShortToMeasureKeepTheirSidesWithShortcuts) {
    Ring slotted = {{0, 0}, {100, 0}, {100, 100}};
    // From (51, 100) down, across and up to (49, 100), in steps of 1/40.
    for (int32_t k = 0; k < 400; ++k) slotted.push_back({51, 100 - k / 40.0});
    for (int32_t k = 0; k < 80; ++k) slotted.push_back({51 - k / 40.0, 90});
    for (int32_t k = 0; k <= 400; ++k) slotted.push_back({49, 90 + k / 40.0});
    slotted.push_back({0, 100});
    for (const Ring& loop : {slotted, reversed(slotted)}) {
        OutlineOffsetter with, without;
        without.setShortcuts(false);
        for (const double d : {1.5, 2.5, 4.0}) {
            Array<Point2> q1(0, 10), q2(0, 10);
            (void)diagnosticsOf([&] {
                with.offset(toArray(loop), d, q1);
                without.offset(toArray(loop), d, q2);
            });
            ASSERT_EQ(q1.count(), q2.count());
            EXPECT_EQ(0, std::memcmp(q1.data(), q2.data(), sizeof(Point2) * q2.count())) << "d " << d;
        }
    }
}

// The clearances of an outline wait for the first ring whose points a shortcut may settle: a ring farther out than
// the clearances are sought has none, and is marked by the full search alone. The slotted square above (whose short
// chains the marks must allow for from its first ring on) after a star without any, in one engine, each offset
// past the reach of its clearances, then within it, then past it again (the first star's clearances already worked
// out when the square's first ring comes): every ring is the full search's.
TEST(OutlineOffset, RingsBeforeTheClearancesAreWorkedOutGiveTheRingsOfTheFullSearch) {
    Ring slotted = {{0, 0}, {100, 0}, {100, 100}};
    for (int32_t k = 0; k < 400; ++k) slotted.push_back({51, 100 - k / 40.0});
    for (int32_t k = 0; k < 80; ++k) slotted.push_back({51 - k / 40.0, 90});
    for (int32_t k = 0; k <= 400; ++k) slotted.push_back({49, 90 + k / 40.0});
    slotted.push_back({0, 100});
    Ring star;
    auto next = uniformFrom(777u);
    for (int32_t i = 0; i < 60; ++i) {
        const double a = 2 * M_PI * i / 60, radius = 100 * (0.4 + 0.6 * next());
        star.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    // The slotted square's clearances are sought about 0.6 round each point, the star's about 24.
    const struct {
        Ring loop;
        std::vector<double> distances;
    } cases[] = {
        {star, {4, 40}},
        {slotted, {4.0, 1.5, 0.3, 2.5}},
        {reversed(star), {40, 30, 2, 50}},
        {reversed(slotted), {2.5, 0.2, 4.0}},
    };
    OutlineOffsetter with, without;
    without.setShortcuts(false);
    for (size_t c = 0; c < std::size(cases); ++c) {
        for (const double d : cases[c].distances) {
            Array<Point2> q1(0, 10), q2(0, 10);
            (void)diagnosticsOf([&] {
                with.offset(toArray(cases[c].loop), d, q1);
                without.offset(toArray(cases[c].loop), d, q2);
            });
            ASSERT_EQ(q1.count(), q2.count()) << "case " << c << " d " << d;
            EXPECT_EQ(0, std::memcmp(q1.data(), q2.data(), sizeof(Point2) * q2.count())) << "case " << c << " d " << d;
        }
    }
}

// The sweep offsets a loop's widest ring first and its narrower rings after it, and each ring point of those that the
// widest ring found clear is settled by its cone. Real glyph loops, random stars and the slotted square, each in one
// engine with shortcuts and in one without, at the widest distance, then narrower ones up to it, halving steps
// between, a wider one (a cone made again) and narrower ones again, each as the sweep's offset and the front face's:
// every ring is the full search's, bit for bit.
TEST(OutlineOffset, RingsWithinAWiderRingsConesGiveTheRingsOfTheFullSearch) {
    Rings loops = glyphFixtureLoops();
    const size_t glyphLoops = loops.size();
    auto next = uniformFrom(4242u);
    for (int star = 0; star < 16; ++star) {
        Ring r;
        const int n = 20 + star * 7;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n, radius = 100 * (0.5 + 0.5 * next());
            r.push_back({radius * std::cos(a), radius * std::sin(a)});
        }
        loops.push_back(star % 2 == 0 ? r : reversed(r));
    }
    Ring slotted = {{0, 0}, {100, 0}, {100, 100}};
    for (int32_t k = 0; k < 400; ++k) slotted.push_back({51, 100 - k / 40.0});
    for (int32_t k = 0; k < 80; ++k) slotted.push_back({51 - k / 40.0, 90});
    for (int32_t k = 0; k <= 400; ++k) slotted.push_back({49, 90 + k / 40.0});
    slotted.push_back({0, 100});
    const size_t slottedLoop = loops.size();
    loops.push_back(slotted);
    loops.push_back(reversed(slotted));
    // Short edges at sharp turns, whose ring points move along one edge's normal alone: the step, and polygons
    // turning about the sharp turn with every point doubled.
    loops.push_back(kStep);
    loops.push_back(reversed(kStep));
    for (const int sides : {5, 12}) {
        Ring doubled;
        for (const Point2& p : regularPolygon(sides, 10)) {
            doubled.push_back(p);
            doubled.push_back(p + Point2(0.003, 0.002));
        }
        loops.push_back(doubled);
        loops.push_back(reversed(doubled));
    }
    // Fractions of a size: the glyphs' em square, the stars' radius, the slot's width and the others' size.
    const double steps[] = {0.09, 0.002, 0.01, 0.03, 0.06, 0.085, 0.045, 0.0675, 0.12, 0.05, 0.1, 0.119};
    OutlineOffsetter with, without;
    without.setShortcuts(false);
    for (size_t l = 0; l < loops.size(); ++l) {
        const double size = l < glyphLoops ? 1000.0 : l < slottedLoop ? 100.0 : 20.0;
        const Array<Point2> P = toArray(loops[l]);
        for (const double step : steps) {
            for (const bool front : {false, true}) {
                Array<Point2> q1(0, 10), q2(0, 10);
                std::string fast, full;
                fast = diagnosticsOf([&] {
                    if (front)
                        with.offsetFrontFace(P, step * size, q1);
                    else
                        with.offset(P, step * size, q1);
                });
                full = diagnosticsOf([&] {
                    if (front)
                        without.offsetFrontFace(P, step * size, q2);
                    else
                        without.offset(P, step * size, q2);
                });
                ASSERT_EQ(q1.count(), q2.count()) << "loop " << l << " d " << step * size;
                EXPECT_EQ(0, std::memcmp(q1.data(), q2.data(), sizeof(Point2) * q2.count()))
                    << "loop " << l << " d " << step * size << (front ? " front" : "");
                EXPECT_EQ(fast, full) << "loop " << l;
            }
        }
    }
}

} // namespace
} // namespace qx
