#include "LoopFixtures.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace qx {
namespace {

using namespace qx::looptest;

Rings resolved(const Rings& rings, std::string* out = nullptr) {
    PolyShape2 s = shapeOf(rings);
    std::string text = diagnosticsOf([&] { s = resolveOverlaps(std::move(s)); });
    if (out) *out = text;
    return loopsOf(s);
}

TEST(OverlapResolution, TwoOverlappingSquaresBecomeOneEightCornerLoop) {
    Rings got = resolved({square(0, 0, 2, 2), square(1, 1, 3, 3)});
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), 8u);
    EXPECT_NE(std::find(got[0].begin(), got[0].end(), Point2(2, 1)), got[0].end());
    EXPECT_NE(std::find(got[0].begin(), got[0].end(), Point2(1, 2)), got[0].end());
    EXPECT_DOUBLE_EQ(signedArea(got), 7);
}

TEST(OverlapResolution, EdgeClassesAreTheSmallerWindingBesideEachEdge) {
    PolyShape2 s = shapeOf({square(0, 0, 2, 2), square(1, 1, 3, 3)});
    s = splitIntersections(std::move(s));
    const Array<EdgeClass> classes = classifyEdges(s);
    ASSERT_EQ(classes.count(), 12);
    for (int32_t i = 0; i < classes.count(); ++i) {
        Point2 a = s.vertexOf(i), b = s.vertexOf(s.record(i).next);
        Point2 mid = (a + b) * 0.5;
        // Edge pieces inside the other square lie between winding 1 and 2; the midpoint of an edge is on its own
        // square's boundary, so strictly inside either square means inside the other.
        auto within = [&](double x0, double x1) { return x0 < mid.x && mid.x < x1 && x0 < mid.y && mid.y < x1; };
        bool inside = within(0, 2) || within(1, 3);
        EXPECT_EQ(classes[i], inside ? EdgeClass{1} : EdgeClass::kBoundary)
            << "edge (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
    }
}

TEST(OverlapResolution, ClassesOfSpecialEdges) {
    struct Case {
        const char* what;
        Rings rings;
        int32_t rec;
        EdgeClass cls;
    } cases[] = {
        {"clockwise square edge", {reversed(square(0, 0, 1, 1))}, 0, EdgeClass{-1}},
        {"vertical edge (second pass)", {square(0, 0, 1, 1)}, 1, EdgeClass::kBoundary},
        {"slope exactly 1", {{{0, 0}, {1, 1}, {0, 1}}}, 0, EdgeClass::kBoundary},
        {"zero-length edge", {{{0, 0}, {1, 0}, {1, 0}, {1, 1}}}, 1, EdgeClass::kUnclassified},
        {"hole edge inside an outline", {square(0, 0, 4, 4), reversed(square(1, 1, 2, 2))}, 4, EdgeClass::kBoundary},
    };
    for (Case& c : cases) {
        const Array<EdgeClass> classes = classifyEdges(shapeOf(c.rings));
        EXPECT_EQ(classes[c.rec], c.cls) << c.what;
    }
}

// The classes by the plain rule, edge by edge against every other edge, with the sweep's own arithmetic: in the
// first pass the flat edges (slope at most 1) are measured across x, in the second the rest across y.
std::vector<int32_t> plainClasses(const PolyShape2& s) {
    const int32_t n = s.recordCount();
    std::vector<int32_t> classes(n, static_cast<int32_t>(EdgeClass::kUnclassified));
    struct Edge {
        double lo, hi, slope, intercept;
        int32_t direction, rec;
    };
    for (int32_t pass = 0; pass < 2; ++pass) {
        std::vector<Edge> edges;
        for (int32_t i = 0; i < n; ++i) {
            const Prec& p = s.record(i);
            if (p.vertexID < 0 || p.next < 0 || s.record(p.next).vertexID < 0) continue;
            Point2 A = s.vertex(p.vertexID), B = s.vertex(s.record(p.next).vertexID);
            if (pass == 1) {
                A = Point2(-A.y, A.x);
                B = Point2(-B.y, B.x);
            }
            if (A.x == B.x) continue;
            const double slope = (B.y - A.y) / (B.x - A.x);
            edges.push_back({std::min(A.x, B.x), std::max(A.x, B.x), slope, A.y - slope * A.x, A.x > B.x ? 1 : -1, i});
        }
        std::vector<bool> query;
        for (const Edge& e : edges)
            query.push_back(pass == 0 ? std::fabs(e.slope) <= 1
                                      : classes[e.rec] == static_cast<int32_t>(EdgeClass::kUnclassified));
        for (size_t q = 0; q < edges.size(); ++q) {
            if (!query[q]) continue;
            const Edge& e = edges[q];
            const double xm = (e.lo + e.hi) * 0.5, ym = e.slope * xm + e.intercept;
            int32_t above = 0, below = 0;
            for (size_t k = 0; k < edges.size(); ++k) {
                const Edge& a = edges[k];
                if (k == q || !(a.lo <= xm && xm < a.hi)) continue;
                const double y = a.slope * xm + a.intercept;
                if (std::fabs(y - ym) < kSameLineTolerance && std::fabs(a.slope - e.slope) < kSameLineTolerance &&
                    std::fabs(a.intercept - e.intercept) < kSameLineTolerance)
                    continue;
                (y > ym ? above : below) += a.direction;
            }
            classes[e.rec] = above == 0   ? (e.direction == -1 ? -1 : 0)
                             : below == 0 ? (e.direction == 1 ? -1 : 0)
                                          : (e.direction == -1 ? -below : above);
        }
    }
    return classes;
}

// However the sweep orders its events, every edge gets the class of the plain rule: overlapping random loops on a
// coarse lattice (many corners share an x, many edges a line) and off it.
TEST(OverlapResolution, SweepClassesMatchThePlainRule) {
    struct Case {
        const char* what;
        double lattice; // 0: anywhere
        int32_t loops;
    } cases[] = {
        {"loops on a unit lattice", 1, 4},
        {"loops on a half lattice", 0.5, 6},
        {"loops anywhere", 0, 5},
        {"one loop on a lattice", 1, 1},
    };
    qx::test::eachCase(cases, [](const Case& c) {
        std::mt19937 engine(7);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int32_t round = 0; round < 30; ++round) {
            Rings rings;
            for (int32_t l = 0; l < c.loops; ++l) {
                Ring ring;
                const int32_t corners = 3 + static_cast<int32_t>(unit(engine) * 8);
                for (int32_t k = 0; k < corners; ++k) {
                    double x = unit(engine) * 12, y = unit(engine) * 12;
                    if (c.lattice > 0) {
                        x = std::floor(x / c.lattice) * c.lattice;
                        y = std::floor(y / c.lattice) * c.lattice;
                    }
                    ring.push_back(Point2(x, y));
                }
                rings.push_back(ring);
            }
            const PolyShape2 s = shapeOf(rings);
            const Array<EdgeClass> classes = classifyEdges(s);
            const std::vector<int32_t> want = plainClasses(s);
            ASSERT_EQ(classes.count(), static_cast<int32_t>(want.size()));
            for (int32_t i = 0; i < classes.count(); ++i)
                ASSERT_EQ(static_cast<int32_t>(classes[i]), want[static_cast<size_t>(i)])
                    << "round " << round << " edge " << i;
        }
    });
}

TEST(OverlapResolution, OrientationDecidesWhatSurvives) {
    struct Case {
        const char* what;
        Rings rings;
        double area;
        size_t loops;
    } cases[] = {
        {"lone clockwise square vanishes", {reversed(square(0, 0, 1, 1))}, 0, 0},
        {"hole inside an outline stays", {square(0, 0, 4, 4), reversed(square(1, 1, 2, 2))}, 15, 2},
        {"hole sticking out is cut back", {square(0, 0, 4, 4), reversed(square(3, 1, 5, 2))}, 15, 1},
        {"separate squares stay apart", {square(0, 0, 1, 1), square(2, 0, 3, 1)}, 2, 2},
    };
    for (Case& c : cases) {
        Rings got = resolved(c.rings);
        EXPECT_EQ(got.size(), c.loops) << c.what;
        EXPECT_NEAR(signedArea(got), c.area, 1e-9) << c.what;
    }
}

TEST(OverlapResolution, CoincidentEdgesCountOnce) {
    struct Case {
        const char* what;
        Rings rings;
        double area;
        size_t loops;
    } cases[] = {
        {"duplicated contour", {square(0, 0, 2, 2), square(0, 0, 2, 2)}, 4, 1},
        {"zero-width spike off a square", {{{0, 0}, {2, 0}, {5, 0}, {2, 0}, {2, 2}, {0, 2}}}, 4, 1},
        {"squares sharing an edge merge", {square(0, 0, 2, 2), square(2, 0, 4, 2)}, 8, 1},
        // Windings +1 above the shared edge and -1 below it: a boundary, though counted once it would seem not.
        {"edge repeated beside a clockwise square", {square(0, 0, 2, 2), {{0, 0}, {2, 0}, {2, -2}, {0, -2}}}, 4, 1},
    };
    for (Case& c : cases) {
        PolyShape2 s = shapeOf(c.rings);
        diagnosticsOf([&] {
            s.weld(0.001);
            s = resolveOverlaps(std::move(s));
        });
        Rings got = loopsOf(s);
        EXPECT_EQ(got.size(), c.loops) << c.what;
        EXPECT_NEAR(signedArea(got), c.area, 1e-9) << c.what;
    }
}

// Every loop read back closes and encloses area: no record left dangling, no two-corner or flat loop.
void expectCleanLoops(const PolyShape2& s, const std::string& what) {
    PointLoops pl;
    EXPECT_EQ(pl.fromShape(s), 0) << what;
    for (const Array<Point2>& loop : pl.loops) {
        EXPECT_GE(loop.count(), 3) << what;
        EXPECT_GT(std::fabs(signedArea(toRing(loop))), 1e-6) << what;
    }
}

TEST(OverlapResolution, BordersFoldingBackOnThemselvesEncloseNothing) {
    // The return of each fold meets the outgoing run at points that are not its corners.
    struct Case {
        const char* what;
        Rings rings;
        double area;
        std::vector<size_t> corners; // of each loop
    } cases[] = {
        {"bottom edge overshoots and comes back", {{{0, 0}, {6, 0}, {4, 0}, {4, 4}, {0, 4}}}, 16, {4}},
        {"spike returning past other corners",
         {{{0, 0}, {4, 0}, {4, 2}, {5, 2}, {7, 2}, {6, 2}, {4, 2}, {4, 4}, {0, 4}}},
         16,
         {4}},
        {"side run up, back down and up again", {{{0, 0}, {4, 0}, {4, 3}, {4, 1}, {4, 4}, {0, 4}}}, 16, {4}},
        {"two-corner loop crossing a square", {square(0, 0, 4, 4), {{2, 1}, {6, 3}}}, 16, {4}},
        {"hole running along its outline", {square(0, 0, 4, 4), {{1, 0}, {1, 1}, {3, 1}, {3, 0}}}, 14, {8}},
    };
    for (Case& c : cases) {
        PolyShape2 s = shapeOf(c.rings);
        diagnosticsOf([&] {
            s.weld(0.001);
            s.organizeLoops();
            s = resolveOverlaps(std::move(s));
        });
        expectCleanLoops(s, c.what);
        Rings got = loopsOf(s);
        std::vector<size_t> corners;
        for (const Ring& r : got) corners.push_back(r.size());
        EXPECT_EQ(corners, c.corners) << c.what;
        EXPECT_DOUBLE_EQ(signedArea(got), c.area) << c.what;
    }
}

TEST(OverlapResolution, EdgesSharingAVertexAreNeverSplit) {
    // A bow tie whose crossing is an existing shared vertex.
    PolyShape2 s = shapeOf({{{0, 0}, {1, 1}, {2, 0}, {2, 2}, {1, 1}, {0, 2}}});
    diagnosticsOf([&] { s.weld(0.001); });
    int32_t before = s.recordCount();
    s = splitIntersections(std::move(s));
    EXPECT_EQ(s.recordCount(), before);
}

TEST(OverlapResolution, TwoLoopsMeetingAtOneSharedCornerSayItAndStayApart) {
    // Welded, the squares share the vertex of (1,1); both keep an edge leaving it, so there is nothing to re-link.
    PolyShape2 s = shapeOf({square(0, 0, 1, 1), square(1, 1, 2, 2)});
    diagnosticsOf([&] { s.weld(0.001); });
    ASSERT_EQ(s.record(4).vertexID, 2);
    const std::string out = diagnosticsOf([&] { s = resolveOverlaps(std::move(s)); });
    // Records 2 and 4 are the two corners at that vertex; which of them the message names first is open.
    EXPECT_EQ(out.rfind("vertex 2 shared without merge.\n", 0), 0u) << out;
    EXPECT_NE(out.find("  prec[2].vertexID = 2, .next = 3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  prec[4].vertexID = 2, .next = 5\n"), std::string::npos) << out;
    Rings loops = loopsOf(s);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0].size(), 4u);
    EXPECT_EQ(loops[1].size(), 4u);
    EXPECT_DOUBLE_EQ(signedArea(loops), 2);
}

TEST(OverlapResolution, SeparateTouchingMovesAVertexOffAForeignEdge) {
    // The tip of a triangle rests exactly on the square's top edge.
    Rings rings = {square(0, 0, 4, 4), {{1, 5}, {3, 5}, {2, 4}}};
    std::mt19937 engine(1);
    std::uniform_real_distribution<double> unit(0, 1);
    int draws = 0;
    PolyShape2 s = separateTouching(shapeOf(rings), 0.001, [&] {
        ++draws;
        return unit(engine);
    });
    EXPECT_GE(draws, 2);
    Point2 tip = s.vertex(6);
    Line2 top(Point2(4, 4), Point2(0, 4));
    EXPECT_TRUE(std::fabs(top.signedDistance(tip)) >= 0.001 || top.parameterOf(tip) < 0 || top.parameterOf(tip) > 1);
    // Every other vertex stays where it was.
    for (int32_t v = 0; v < 6; ++v) EXPECT_EQ(s.vertex(v), v < 4 ? rings[0][v] : rings[1][v - 4]);

    // The shape's own generator is seeded per call: the same input always resolves the same way.
    PolyShape2 a = shapeOf(rings), b = shapeOf(rings);
    a = separateTouching(std::move(a), 0.001);
    b = separateTouching(std::move(b), 0.001);
    EXPECT_EQ(a.vertexTable(), b.vertexTable());
}

// Random sets of overlapping counter-clockwise polygons, star-shaped so that each is simple, in units of the size of
// glyph outlines (thousands), where the collinear clean-up's 0.01 is far below any real corner.
Rings randomStars(std::mt19937& rng, int count) {
    std::uniform_real_distribution<double> pos(0, 20000), rad(1000, 6000), jitter(0.4, 1.0);
    std::uniform_int_distribution<int> corners(3, 12);
    Rings rings;
    for (int k = 0; k < count; ++k) {
        double cx = pos(rng), cy = pos(rng), r = rad(rng);
        int n = corners(rng);
        Ring ring;
        for (int i = 0; i < n; ++i) {
            double a = 2 * M_PI * (i + 0.5 * jitter(rng)) / n;
            double rr = r * jitter(rng);
            ring.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
        }
        rings.push_back(ring);
    }
    return rings;
}

TEST(OverlapResolution, ResolvedAreaMatchesThePositiveWindingAreaOfTheInput) {
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 40; ++trial) {
        Rings rings = randomStars(rng, 2 + trial % 6);
        double want = positiveWindingAreaBySlabs(rings);
        EXPECT_NEAR(positiveWindingArea(rings), want, 1e-7 * want) << "the two oracles disagree, trial " << trial;
        Rings got = resolved(rings);
        EXPECT_NEAR(signedArea(got), want, 1e-9 * want) << "trial " << trial;
        // The result is clean: resolving it again changes nothing.
        EXPECT_NEAR(signedArea(resolved(got)), want, 1e-9 * want) << "trial " << trial;
    }
}

} // namespace
} // namespace qx

namespace qx {
namespace {

using namespace qx::looptest;

TEST(OverlapResolution, RealPolygonsKeepThePositiveWindingArea) {
    // Holes touching outlines at corners, self-tangent rings, shared points and crossing rings, oriented by nesting
    // first as the mesh build does.
    const char* names[] = {"bad-diagonals",
                           "boxy",
                           "building",
                           "dude",
                           "eberly-3",
                           "filtered-bridge-jhl",
                           "hilbert",
                           "hole-touching-outer",
                           "hourglass",
                           "issue119",
                           "issue142",
                           "issue149",
                           "issue16",
                           "issue17",
                           "issue29",
                           "issue34",
                           "issue35",
                           "issue45",
                           "issue52",
                           "outside-ring",
                           "rain",
                           "self-tangent-1",
                           "self-tangent-2",
                           "self-tangent-3",
                           "self-tangent-4",
                           "shared-points",
                           "simplified-us-border",
                           "steiner",
                           "touching-holes",
                           "touching-holes2",
                           "touching-holes3",
                           "touching-holes4",
                           "touching-holes5",
                           "touching-holes6",
                           "touching3",
                           "touching4",
                           "water2",
                           "water3b",
                           "water4",
                           "water-huge3"};
    for (const char* name : names) {
        PolyShape2 s = shapeOf(readJsonRings(std::string(QX_TEST_DATA) + "/earcut/" + name + ".json"));
        diagnosticsOf([&] {
            s.weld(0.001);
            s.organizeLoops();
        });
        double want = positiveWindingAreaBySlabs(loopsOf(s));
        diagnosticsOf([&] { s = resolveOverlaps(std::move(s)); });
        EXPECT_NEAR(signedArea(loopsOf(s)), want, 1e-9 * want) << name;
    }
}

} // namespace
} // namespace qx

namespace qx {
namespace {

using namespace qx::looptest;

TEST(OverlapResolution, FramesFoldingBackKeepTheAreaAndCloseEveryLoop) {
    // Map outlines whose borders run out along the frame and back, spikes partway back, and two-corner loops. Corners
    // resting on a foreign edge away from any fold are still moved by up to 0.001, which the tolerance allows for.
    struct Case {
        const char* name;
        double tolerance; // relative
    } cases[] = {
        {"water", 1e-7},
        {"water3", 1e-7},
        {"water-huge", 1e-7},
        {"water-huge2", 1e-7},
    };
    for (const Case& c : cases) {
        PolyShape2 s = shapeOf(readJsonRings(std::string(QX_TEST_DATA) + "/earcut/" + c.name + ".json"));
        diagnosticsOf([&] {
            s.weld(0.001);
            s.organizeLoops();
        });
        double want = positiveWindingAreaBySlabs(loopsOf(s));
        diagnosticsOf([&] { s = resolveOverlaps(std::move(s)); });
        expectCleanLoops(s, c.name);
        EXPECT_NEAR(signedArea(loopsOf(s)), want, c.tolerance * want) << c.name;
    }
}

} // namespace
} // namespace qx
