#include "shapes/build/EdgeSweep.h"

#include "scene/core/Diagnostics.h"
#include "shapes/build/FaceLoops.h"
#include "shapes/build/MeshBuild.h"
#include "shapes/build/TangentFrames.h"
#include "shapes/loops/OutlineOffset.h"
#include "shapes/loops/WallCrossingBase.h"
#include "shapes/loops/WallCrossings.h"
#include "tests/shapes/build/BuildFixtures.h"
#include "tests/shapes/build/SolidCheck.h"
#include "tests/shapes/loops/LoopFixtures.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <tuple>

namespace qx {
namespace {

using namespace test;

// Loops as the face stage leaves them: added, oriented by nesting.
PolyShape2 faceOf(std::initializer_list<Array<Point2>> loops) {
    PolyShape2 shape;
    Array<Point2> n(0, 10);
    for (const Array<Point2>& l : loops) shape.addLoop(l, n);
    EXPECT_EQ(finishFaceLoops(shape, 0, 0, 0.1), 0);
    return shape;
}

struct Built {
    int32_t result;
    std::string out;
};

Built build(const PolyShape2& face, PolylineStyle& style, PolyMesh& caps, PolyMesh& mesh, BuildSettings how = {}) {
    DiagnosticsCapture capture;
    Built b;
    b.result = buildCapsAndSides(face, true, style, how, caps, mesh);
    b.out = capture.output();
    return b;
}

TEST(EdgeSweep, SquareExtrudedStraight) {
    PolylineStyle style;
    style.v.depth = 10;
    straightProfile(style.perim);
    straightProfile(style.hole);
    PolyShape2 face = faceOf({square(0, 0, 1)});
    PolyMesh caps, mesh;
    ASSERT_EQ(build(face, style, caps, mesh).result, 0);
    EXPECT_EQ(mesh.vertexCount(), 16);
    EXPECT_EQ(mesh.normalCount(), 16);
    EXPECT_EQ(mesh.uvCount(), 18);
    EXPECT_EQ(mesh.polygonCount(), 6);
    // Caps first (8 vertices), then ring 0 at z = 0 and ring 1 at z = -10.
    Array<Point2> P = square(0, 0, 1), N(0, 4);
    closedOutlineNormals(P, N);
    for (int32_t ring = 0; ring < 2; ++ring) {
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t v = 8 + 4 * ring + i;
            EXPECT_EQ(mesh.getVertex(v), Vector3(P[i].x, P[i].y, -10.0 * ring));
            EXPECT_NEAR(mesh.getNormal(v).x, N[i].x, 1e-12);
            EXPECT_NEAR(mesh.getNormal(v).y, N[i].y, 1e-12);
            EXPECT_EQ(mesh.getNormal(v).z, 0);
        }
        // The perim seam closes u at 1.
        EXPECT_EQ(mesh.getUV(8 + 5 * ring + 4), Vector3(1, 1 - ring, 0));
    }
    EXPECT_TRUE(closedByPositions(mesh));
    EXPECT_NEAR(capArea(mesh, 0), 1, 1e-12);
}

TEST(EdgeSweep, MeshesOfSimpleOutlinesAreClosed) {
    struct Case {
        const char* what;
        std::initializer_list<Point2> profile;
        int32_t mitre;
    } cases[] = {
        {"straight", {{0, 0}, {0, 100}}, 0},
        {"bulge, fast mitre", {{0, 0}, {10, 30}, {10, 70}, {0, 100}}, 0},
        {"bulge, complex mitre", {{0, 0}, {10, 30}, {10, 70}, {0, 100}}, 1},
        // A closed curve alone makes a closed ring of sides without caps.
        {"closed curve", {{0, 50}, {0, 100}, {10, 100}, {10, 0}, {0, 0}, {0, 50}}, 0},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        const bool closedCurve = std::string(c.what) == "closed curve";
        PolylineStyle style;
        style.v.depth = 10;
        style.v.mitreMethod = c.mitre;
        if (closedCurve) style.v.partMask = 12;
        addPolyline(style.perim, c.profile, closedCurve);
        addPolyline(style.hole, c.profile, closedCurve);
        PolyShape2 face = faceOf({regular(12, {0, 0}, 20), square(-5, -5, 10)});
        PolyMesh caps, mesh;
        ASSERT_EQ(build(face, style, caps, mesh, BuildSettings{1, 0.5, 179}).result, 0) << c.what;
        EXPECT_TRUE(closedByPositions(mesh)) << c.what;
        const double ngon = 0.5 * 12 * 400 * std::sin(2 * M_PI / 12);
        if (!closedCurve) {
            EXPECT_NEAR(capArea(mesh, 0), ngon - 100, 1e-9) << c.what;
        }
    });
}

// Separate solids whose bevels grow out till their widest walls meet corner on corner would join along edges of four
// faces: the one swept later is held a touch in from the other, and each stays a closed solid of its own. Solids whose
// walls meet other than along such an edge keep the meshes each makes alone.
TEST(EdgeSweep, SeparateSolidsMeetingCornerOnCornerAreHeldApart) {
    // Widest 1 from the outline at depth 10: held over two rings, or reached at one.
    const std::initializer_list<Point2> bulge = {{0, 0}, {10, 30}, {10, 70}, {0, 100}},
                                        peak = {{0, 0}, {10, 50}, {0, 100}};
    struct Case {
        const char* what;
        std::initializer_list<Point2> profile;
        int32_t mitre;
        Point2 second; // the corner of the second square of side 10; the first stands at the origin
        bool heldApart;
    } cases[] = {
        {"walls on each other, fast mitre", bulge, 0, {12, 0}, true},
        {"walls on each other, complex mitre", bulge, 1, {12, 0}, true},
        {"mitres corner on corner, walls straight back there", bulge, 0, {12, 12}, true},
        {"walls on each other, corners apart", bulge, 0, {12, 5}, false},
        {"mitres corner on corner at one ring", peak, 1, {12, 12}, false},
    };
    using Position = std::tuple<double, double, double>;
    auto built = [](const Case& c, std::initializer_list<Array<Point2>> loops, PolyMesh& mesh) {
        PolylineStyle style;
        style.v.depth = 10;
        style.v.mitreMethod = c.mitre;
        addPolyline(style.perim, c.profile);
        addPolyline(style.hole, c.profile);
        PolyMesh caps;
        EXPECT_EQ(build(faceOf(loops), style, caps, mesh).result, 0) << c.what;
        std::set<Position> at;
        for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
            const Vector3& p = mesh.getVertex(i);
            at.emplace(p.x, p.y, p.z);
        }
        return at;
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        PolyMesh both, first, second;
        const std::set<Position> together = built(c, {square(0, 0, 10), square(c.second.x, c.second.y, 10)}, both);
        std::set<Position> alone = built(c, {square(0, 0, 10)}, first);
        const std::set<Position> other = built(c, {square(c.second.x, c.second.y, 10)}, second);
        alone.insert(other.begin(), other.end());
        const test::SolidReport r = test::checkSolid(both);
        if (c.heldApart) {
            EXPECT_TRUE(r.closed() && r.volume > 0 && r.intersecting == 0) << c.what << ": " << r.describe();
            EXPECT_EQ(r.shells, 2) << c.what;
            EXPECT_NE(together, alone) << c.what;
        } else {
            EXPECT_EQ(together, alone) << c.what;
        }
    });
}

TEST(EdgeSweep, TextureSeamsFollowNesting) {
    // Outline, hole, island in the hole: u runs up, down, up; each seam closes u where its loop's u runs to.
    PolylineStyle style;
    style.v.depth = 4;
    style.v.partMask = 12;
    straightProfile(style.perim);
    straightProfile(style.hole);
    PolyShape2 face = faceOf({square(0, 0, 30), square(5, 5, 20), square(10, 10, 10)});
    PolyMesh caps, mesh;
    ASSERT_EQ(build(face, style, caps, mesh).result, 0);
    ASSERT_EQ(mesh.uvCount(), 3 * 2 * 5);
    struct Seam {
        double first, second, seam;
    } want[3];
    for (int32_t l = 0; l < 3; ++l) {
        want[l] = {mesh.getUV(10 * l).x, mesh.getUV(10 * l + 1).x, mesh.getUV(10 * l + 4).x};
    }
    // Loops come in nesting order of the set: the outline, the hole, the island.
    EXPECT_EQ(want[0].first, 0);
    EXPECT_GT(want[0].second, 0);
    EXPECT_EQ(want[0].seam, 1);
    EXPECT_EQ(want[1].first, 1);
    EXPECT_LT(want[1].second, 1);
    EXPECT_EQ(want[1].seam, 0);
    EXPECT_EQ(want[2].first, 0);
    EXPECT_GT(want[2].second, 0);
    EXPECT_EQ(want[2].seam, 1);
}

TEST(EdgeSweep, ClosedProfileCurvesJoinTheirLastBandOntoTheFirstRing) {
    struct Case {
        const char* what;
        std::initializer_list<Point2> profile;
        bool joined;
    } cases[] = {
        // The closing edge runs back up against the first: a cusp keeps its own vertices.
        {"cusp", {{0, 0}, {0, 50}, {10, 100}, {0, 100}, {0, 0}}, false},
        {"running on", {{0, 50}, {0, 100}, {10, 100}, {10, 0}, {0, 0}, {0, 50}}, true},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        PolylineStyle style;
        style.v.depth = 10;
        style.v.partMask = 4;
        addPolyline(style.perim, c.profile, true);
        PolyShape2 face = faceOf({square(0, 0, 40)});
        PolyMesh caps, mesh;
        ASSERT_EQ(build(face, style, caps, mesh, BuildSettings{1, 0.5, 179}).result, 0) << c.what;
        // The last ring's vertices are referenced by no polygon when the faces close onto the first ring.
        std::vector<int32_t> used(mesh.vertexCount(), 0);
        for (int32_t i = 0; i < mesh.polygonCount(); ++i)
            for (int32_t k = 0; k < mesh.polygon(i).count(); ++k) used[mesh.polygon(i).vertexList()[k]] = 1;
        const int32_t n = mesh.vertexCount();
        EXPECT_EQ(used[n - 1] == 0, c.joined) << c.what;
    });
}

TEST(EdgeSweep, CollapsingBandsGiveTrianglesOrNothing) {
    PolyMesh mesh;
    // Two rings of a triangle loop: the second collapses one corner onto the next, the third all onto one point.
    const Point2 ring0[3] = {{0, 0}, {4, 0}, {0, 4}}, ring1[3] = {{1, 1}, {1, 1}, {1, 2}},
                 ring2[3] = {{1, 1}, {1, 1}, {1, 1}};
    for (const Point2* ring : {ring0, ring1, ring2}) {
        for (int32_t i = 0; i < 3; ++i) {
            mesh.addVertex(Vector3(ring[i].x, ring[i].y, 0));
            mesh.addUV(Vector3());
            mesh.addNormal(Vector3());
        }
        mesh.addUV(Vector3());
    }
    // addSideFaces reads the last two rings' texture vertices: build band 0-1 with the first two rings only.
    PolyMesh band;
    band.copyFrom(mesh);
    addSideFaces(mesh, 3, 2, 3, 6);
    EXPECT_EQ(mesh.polygonCount(), 0);

    PolyMesh first;
    for (int32_t i = 0; i < 6; ++i) {
        first.addVertex(mesh.getVertex(i));
        first.addNormal(Vector3());
    }
    for (int32_t i = 0; i < 8; ++i) first.addUV(Vector3());
    addSideFaces(first, 3, 2, 0, 3);
    ASSERT_EQ(first.polygonCount(), 3);
    EXPECT_EQ(first.polygon(0).count(), 3); // the collapsed corner: a triangle
    EXPECT_EQ(first.polygon(1).count(), 4);
    EXPECT_EQ(first.polygon(2).count(), 4);
    EXPECT_EQ(first.polygon(2).section, 2);
}

TEST(EdgeSweep, LongLoopsGetSidesAlongTheirWholeLength) {
    PolylineStyle style;
    style.v.depth = 5;
    style.v.partMask = 4;
    straightProfile(style.perim);
    PolyShape2 face = faceOf({regular(5000, {0, 0}, 200)});
    PolyMesh caps, mesh;
    ASSERT_EQ(build(face, style, caps, mesh).result, 0);
    EXPECT_EQ(mesh.polygonCount(), 5000);
    EXPECT_EQ(mesh.vertexCount(), 10000);
    // Reading the long loop left the face's shape able to give its caps after it.
    PolyShape2 again(face);
    PolyMesh capMesh;
    style.v.partMask = 1;
    ASSERT_EQ(build(again, style, capMesh, mesh).result, 0);
    EXPECT_NEAR(capArea(mesh, 0), 0.5 * 5000 * 40000 * std::sin(2 * M_PI / 5000), 1e-6);
}

TEST(EdgeSweep, SamplingFailuresEndTheBuild) {
    PolylineStyle style;
    style.v.depth = 5;
    straightProfile(style.perim);
    straightProfile(style.hole);
    PolyShape2 face = faceOf({square(0, 0, 10), square(2, 2, 2)});
    struct Case {
        bool perimCurves, holeCurves;
        const char* out;
    } cases[] = {
        {false, true, "bad sweep profile (1)!\n"},
        {true, false, "bad sweep profile (1)!\nbad hole path.\n"},
    };
    for (const Case& c : cases) {
        style.perimFlattens = c.perimCurves;
        style.holeFlattens = c.holeCurves;
        PolyMesh caps, mesh;
        Built b = build(face, style, caps, mesh);
        EXPECT_EQ(b.result, -1) << c.out;
        // After the weld's own report.
        EXPECT_EQ(b.out.substr(b.out.find("bad")), c.out);
        EXPECT_GT(mesh.polygonCount(), 0) << "the caps stay";
        // A failing hole profile leaves the perim sides made before it.
        EXPECT_EQ(mesh.polygonCount() - caps.polygonCount(), c.perimCurves ? 4 : 0) << c.out;
    }
}

TEST(EdgeSweep, TheBuildsBoxIsTheBoxOfItsVerticesBitForBit) {
    // The build gathers the box while it writes; it must be what extending an empty box by each vertex of the mesh in
    // turn gives, down to the sign of a zero (the caps' front lies at z = +0, a first ring at z = -0).
    struct Case {
        const char* what;
        int32_t partMask;
        double depth;
        int32_t mitre;
        std::initializer_list<Point2> profile;
    } cases[] = {
        {"everything, bulging out", 15, 10, 1, {{0, 0}, {10, 30}, {10, 70}, {0, 100}}},
        {"everything, cut in, fast mitre", 15, 10, 0, {{0, 0}, {-10, 30}, {-10, 70}, {0, 100}}},
        {"sides only", 12, 10, 1, {{0, 0}, {10, 30}, {10, 70}, {0, 100}}},
        {"perim sides only", 4, 10, 1, {{0, 0}, {10, 50}, {0, 100}}},
        {"caps only", 3, 10, 1, {{0, 0}, {0, 100}}},
        {"front cap, no depth", 15, 0, 1, {{0, 0}, {0, 100}}},
    };
    auto boxOfVertices = [](const PolyMesh& mesh) {
        Box3 box;
        for (int32_t i = 0; i < mesh.vertexCount(); ++i) box.extend(mesh.getVertex(i));
        return box;
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        PolylineStyle style;
        style.v.partMask = c.partMask;
        style.v.depth = c.depth;
        style.v.mitreMethod = c.mitre;
        addPolyline(style.perim, c.profile);
        addPolyline(style.hole, c.profile);
        PolyShape2 face = faceOf({regular(12, {0, 0}, 20), square(-5, -5, 10)});
        PolyMesh caps, mesh;
        Box3 box(Vector3(7, 7, 7), Vector3(8, 8, 8)); // overwritten, not extended
        DiagnosticsCapture capture;
        ASSERT_EQ(buildCapsAndSides(face, true, style, BuildSettings{}, caps, mesh, &box), 0) << c.what;
        ASSERT_GT(mesh.vertexCount(), 0) << c.what;
        const Box3 want = boxOfVertices(mesh);
        const double got[6] = {box.x.min, box.x.max, box.y.min, box.y.max, box.z.min, box.z.max};
        const double wanted[6] = {want.x.min, want.x.max, want.y.min, want.y.max, want.z.min, want.z.max};
        EXPECT_EQ(std::memcmp(got, wanted, sizeof got), 0) << c.what << ": z " << box.z.min << " .. " << box.z.max
                                                           << " against " << want.z.min << " .. " << want.z.max;
    });
}

TEST(EdgeSweep, RingNormalsAreTheCrossProductBitForBit) {
    // Each ring vertex's normal is T x K normalised, T = (-n.y, n.x, 0) along the outline and K = (0, 0, t.y) - N * (s
    // t.x) along the profile, as the vector operations give it, down to the sign of a zero; loops of odd and even
    // length, a doubled point, a profile of no length (no normal at all), profiles straight across, straight back and
    // slanted, mirrored too.
    struct Case {
        const char* what;
        Array<Point2> loop;
        Point2 to;
        double xs;
    } cases[] = {
        {"triangle, slanted", points({{0, 0}, {4, 0}, {1, 3}}), {2, 5}, 1},
        {"square, straight back", square(0, 0, 1), {0, 7}, 1},
        {"square, straight back, mirrored", square(0, 0, 1), {0, 7}, -1},
        {"pentagon, outward", regular(5, {1, 2}, 3), {3, 0}, 1},
        {"heptagon, inward, mirrored", regular(7, {0, 0}, 2), {-1, 4}, -1},
        {"doubled point", points({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}), {1, 1}, 1},
        {"profile of no length", regular(5, {0, 0}, 1), {0, 0}, 1},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        Array<SweepRecord> records(0, 1);
        SweepRecord& rec = records[records.appendNew()];
        rec.points.append(Point2(0, 0));
        rec.points.append(c.to);
        rec.v.append(1);
        rec.v.append(0);
        rec.materials.append(2);
        SweepParts parts;
        parts.depth = 1;
        parts.mitreMethod = 1;
        PolyMesh mesh;
        OutlineOffsetter offsetter;
        sweepLoop(offsetter, c.loop, false, records, c.xs, parts, mesh);
        const int32_t n = c.loop.count();
        ASSERT_EQ(mesh.normalCount(), 2 * n) << c.what;
        Array<Point2> N(0, 8);
        closedOutlineNormals(c.loop, N);
        // Both ends of a straight profile share one tangent, worked out as the sweep does.
        const Point2 d = c.to.length() > 0.001 ? c.to * (1.0 / c.to.length()) : c.to;
        const Point2 t = (Point2() + d).normalized();
        for (int32_t j = 0; j < 2; ++j)
            for (int32_t i = 0; i < n; ++i) {
                const Vector3 T(-N[i].y, N[i].x, 0);
                const Vector3 K = Vector3(0, 0, t.y) - Vector3(N[i].x, N[i].y, 0).scaled(c.xs * t.x);
                const Vector3 want = T.cross(K).normalized(), got = mesh.getNormal(j * n + i);
                EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                    << c.what << ": ring " << j << " point " << i << ": (" << got.x << ", " << got.y << ", " << got.z
                    << ") against (" << want.x << ", " << want.y << ", " << want.z << ")";
            }
    });
}

// Rings held in to no offset are all the outline: where their upright walls are shown apart, the hold takes that for
// both counts' answer, so a shown apart that either count contradicts would hold a loop in through walls that meet.
TEST(EdgeSweep, UprightWallsShownApartMeetNowhere) {
    struct Case {
        const char* what;
        std::initializer_list<Point2> ring;
        std::initializer_list<double> heights;
        bool apart;
        bool meet; // the walls meet (margin-free count), where not apart
        // A mate's rings, one a height: a counter inside the outline, or one reaching through it.
        std::initializer_list<std::initializer_list<Point2>> mate = {};
    };
    // A counter's ring at the first and last height, round the one between: inside the square, reaching through
    // it, or a hair from its wall.
    const std::initializer_list<Point2> counter = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};
    const std::initializer_list<Point2> inside = {{2, 2}, {2, 8}, {8, 8}, {8, 2}};
    const std::initializer_list<Point2> through = {{2, 2}, {2, 8}, {11, 8}, {8, 2}};
    const std::initializer_list<Point2> hair = {{2, 2}, {2, 8}, {9.99999, 8}, {9.99999, 2}};
    const std::initializer_list<Point2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Case cases[] = {
        {"square", square, {0, -1, -2}, true, false},
        {"feet on one line, far apart",
         {{0, 0}, {2, 0}, {2, 5}, {4, 5}, {4, 0}, {6, 0}, {6, 5}, {8, 5}, {8, 0}, {10, 0}, {10, 10}, {0, 10}},
         {0, -0.5, -3},
         true,
         false},
        {"doubled corner", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, {0, -1, -2}, true, false},
        {"flat step", square, {0, -1, -1, -2}, true, false},
        {"corner on an edge apart from it",
         {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 0}, {4, 10}, {0, 10}},
         {0, -1, -2},
         false,
         true},
        {"crossing itself", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, {0, -1, -2}, false, true},
        {"spike straight back", {{0, 0}, {10, 0}, {10, 5}, {15, 5}, {10, 5}, {10, 10}, {0, 10}}, {0, -1}, false, true},
        {"slot narrower than the margin",
         {{0, 0}, {10, 0}, {10, 10}, {5.00001, 10}, {5.00001, 2}, {5, 2}, {5, 10}, {0, 10}},
         {0, -1, -2},
         false,
         false},
        {"heights turning back", square, {0, -1, 0}, false, true},
        {"counter inside", square, {0, -1, -2}, true, false, {counter, inside, counter}},
        {"counter reaching through the outline", square, {0, -1, -2}, false, true, {counter, through, counter}},
        {"counter's wall a hair from the outline's", square, {0, -1, -2}, false, false, {counter, hair, counter}},
    };
    eachCase(cases, [](const Case& c) {
        SCOPED_TRACE(c.what);
        const Array<Point2> ring = points(c.ring);
        Array<double> heights(0, 4);
        for (const double h : c.heights) heights.append(h);
        Array<Point2> rings(0, 40);
        for (int32_t j = 0; j < heights.count(); ++j)
            for (const Point2& p : ring) rings.append(p);
        const int32_t n = ring.count();
        Array<Point2> mateRings(0, 20);
        Array<int32_t> mateCounts(0, 1);
        for (const auto& mateRing : c.mate) {
            for (const Point2& p : mateRing) mateRings.append(p);
            if (mateCounts.count() == 0) mateCounts.append(static_cast<int32_t>(mateRing.size()));
        }
        EXPECT_EQ(uprightWallsApart(rings, heights, n, mateRings, mateCounts), c.apart);
        const int64_t meeting = meetingWallPairs(rings, heights, n, 1, mateRings, mateCounts, 1e-6);
        if (c.apart) {
            EXPECT_EQ(crossingWallPairs(rings, heights, n, 1, mateRings, mateCounts), 0);
        }
        EXPECT_EQ(meeting > 0, c.meet);
        // Rings that are not all one are never shown apart.
        Array<Point2> moved = rings;
        moved[static_cast<int64_t>(n) * (heights.count() - 1)].x += 0.5;
        EXPECT_FALSE(uprightWallsApart(moved, heights, n, mateRings, mateCounts));
    });
}

// The walls of ring standing upright over three heights, and of a mate of three rings: the middle one given, the
// other two a small ring inside it. Whether uprightWallsApart and uprightBandApart show them apart is expected as
// given, and walls shown apart cross nowhere.
void expectUprightApart(const Array<Point2>& ring, const Array<Point2>& inner, const Array<Point2>& middle,
                        bool apart) {
    const int32_t n = ring.count();
    Array<double> heights(0, 3);
    for (const double h : {0.0, -1.0, -2.0}) heights.append(h);
    Array<Point2> rings(0, 3 * n);
    for (int32_t j = 0; j < heights.count(); ++j)
        for (const Point2& p : ring) rings.append(p);
    ASSERT_EQ(inner.count(), middle.count());
    Array<Point2> mateRings(0, 3 * middle.count());
    for (const Array<Point2>* r : {&inner, &middle, &inner})
        for (const Point2& p : *r) mateRings.append(p);
    Array<int32_t> mateCounts(0, 1);
    mateCounts.append(middle.count());
    EXPECT_EQ(uprightWallsApart(rings, heights, n, mateRings, mateCounts), apart);
    EXPECT_EQ(uprightBandApart(rings, heights, n, mateRings, mateCounts, 0), apart);
    if (apart) {
        EXPECT_EQ(crossingWallPairs(rings, heights, n, 1, mateRings, mateCounts), 0);
    }
}

// An outline of many edges, one of them long and the one beside it too, with a counter whose middle ring comes near
// one of its walls: a mate's quad near the middle of the long wall, or past the outline's box, is as near to it as one
// beside its ends, so that finding only the edges near a quad's corners, or those inside the outline's box, would show
// walls apart that are not. The counter's rings run along their top first, in many points, so that the quads near the
// long wall and the side wall come after the first few dozen of the band.
TEST(EdgeSweep, UprightWallsApartFromMatesAlongLongEdges) {
    struct Case {
        const char* what;
        double x0, y0, x1, y1; // the counter's middle ring
        bool apart;
    };
    const Case cases[] = {
        {"counter inside", 40, 5, 60, 25, true},
        {"a hair above the long wall's middle", 40, 1e-5, 60, 25, false},
        {"a hair inside the side wall", 40, 5, 99.99999, 25, false},
        {"reaching under the long wall", 40, -5, 60, 25, false},
        {"a hair under the arc's middle", 40, 5, 60, 39.99999, false},
    };
    Array<Point2> ring(0, 64);
    ring.append(Point2(0, 0));
    ring.append(Point2(100, 0));
    ring.append(Point2(100, 30));
    // An arc from the side wall's top round to the other's, its middle edge level at 40.
    for (int32_t i = 1; i <= 60; ++i) {
        const double x = 100 - 100.0 * i / 61;
        ring.append(Point2(x, 40 - 10 * ((x - 50) / 50) * ((x - 50) / 50)));
    }
    ring.append(Point2(0, 30));
    // A counter's ring round a box: its top from the left in 70 points, its right side down, its bottom, its left
    // side up.
    auto counterRing = [](double x0, double y0, double x1, double y1) {
        Array<Point2> to(0, 100);
        for (int32_t i = 0; i < 70; ++i) to.append(Point2(x0 + (x1 - x0) * i / 70, y1));
        for (int32_t i = 0; i < 5; ++i) to.append(Point2(x1, y1 - (y1 - y0) * i / 5));
        for (int32_t i = 0; i < 20; ++i) to.append(Point2(x1 - (x1 - x0) * i / 20, y0));
        for (int32_t i = 0; i < 5; ++i) to.append(Point2(x0, y0 + (y1 - y0) * i / 5));
        return to;
    };
    eachCase(cases, [&](const Case& c) {
        SCOPED_TRACE(c.what);
        expectUprightApart(ring, counterRing(45, 10, 55, 20), counterRing(c.x0, c.y0, c.x1, c.y1), c.apart);
    });
}

// A star of 150 spikes from a small core: every edge runs from the core out to the rim, so each edge's box reaches
// across a large part of the outline's box, and lists of the edges by the cells of a grid over that box would hold
// each edge many times. A counter round the star's middle, of many points, inside the core or with its last few points
// reaching out past it through the spikes (after the first few dozen quads of the band): the walls are shown apart
// only where the counter lies inside the core.
TEST(EdgeSweep, UprightWallsApartFromMatesAmongLongEdges) {
    struct Case {
        const char* what;
        double radius, last; // the counter's middle ring, and its last ten points
        bool apart;
    };
    const Case cases[] = {
        {"inside the core", 5, 5, true},
        {"a hair inside the core's corners", 9.9, 9.9, true},
        {"its last points reaching out through the spikes", 5, 30, false},
    };
    Array<Point2> ring(0, 300);
    for (int32_t i = 0; i < 300; ++i) {
        const double a = 2 * M_PI * i / 300, r = i % 2 == 0 ? 100 : 10 / std::cos(M_PI / 300);
        ring.append(Point2(r * std::cos(a), r * std::sin(a)));
    }
    auto counterRing = [](double r, double last) {
        Array<Point2> to(0, 100);
        for (int32_t i = 0; i < 100; ++i) {
            const double a = -2 * M_PI * i / 100, at = i < 90 ? r : last;
            to.append(Point2(at * std::cos(a), at * std::sin(a)));
        }
        return to;
    };
    eachCase(cases, [&](const Case& c) {
        SCOPED_TRACE(c.what);
        expectUprightApart(ring, counterRing(4, 4), counterRing(c.radius, c.last), c.apart);
    });
}

// A hold's step makes every ring past its offset one ring, and a kept count leaves out the pairs within the bands
// standing upright over it where uprightBandApart shows them apart: a band shown apart whose own walls, or its mates',
// cross would hide a crossing, and a band left out of more than its own pairs would hide the other bands' crossings
// through it.
TEST(EdgeSweep, UprightBandsShownApartCountNoPair) {
    // Corners along the edges too, as an outline has them; the rings as an offset without repairs moves them, held in
    // past an offset, or given whole.
    auto fine = [](std::initializer_list<Point2> corners) {
        const Array<Point2> c = points(corners);
        Array<Point2> out(0, 40);
        for (int32_t i = 0; i < c.count(); ++i)
            for (int32_t k = 0; k < 4; ++k) out.append(c[i] + (c[(i + 1) % c.count()] - c[i]) * (k / 4.0));
        return out;
    };
    auto inset = [&](double d) { return fine({{d, d}, {10 - d, d}, {10 - d, 10 - d}, {d, 10 - d}}); };
    const Array<Point2> bowtie = fine({{1.3, 1.3}, {8.7, 7.7}, {8.7, 1.3}, {1.3, 8.7}});
    const Array<Point2> shifted = fine({{4.3, 4.3}, {11.7, 4.3}, {11.7, 11.7}, {4.3, 11.7}});
    auto counter = [](std::initializer_list<Point2> ring) { return points(ring); };
    const Array<Point2> inside = counter({{4, 4}, {4, 6}, {6, 6}, {6, 4}});
    const Array<Point2> through = counter({{4, 4}, {4, 6}, {9, 6}, {9, 4}});
    constexpr int32_t kRings = 5;
    struct Case {
        const char* what;
        // Rings 3 and 4 (or 2 and 3) the one held ring; the counter's ring at each height, where there is one.
        std::function<Array<Point2>(int32_t)> ring;
        std::array<double, kRings> heights;
        std::function<const Array<Point2>*(int32_t)> mate;
        int32_t upright; // the band standing upright over the held ring
        bool apart;      // shown apart
        bool crossing;   // the whole walls cross
    };
    auto held = [&](double w) { return [&, w](int32_t j) { return inset(std::min(0.6 * j, w)); }; };
    auto none = [](int32_t) -> const Array<Point2>* { return nullptr; };
    const Case cases[] = {
        {"held in", held(1.3), {0, -1, -2, -3, -4}, none, 3, true, false},
        {"held ring crossing itself",
         [&](int32_t j) { return j >= 3 ? bowtie : inset(0.6 * j); },
         {0, -1, -2, -3, -4},
         none,
         3,
         false,
         true},
        {"counter inside", held(1.3), {0, -1, -2, -3, -4}, [&](int32_t) { return &inside; }, 3, true, false},
        {"counter reaching through the held ring",
         held(1.3),
         {0, -1, -2, -3, -4},
         [&](int32_t j) { return j >= 3 ? &through : &inside; },
         3,
         false,
         true},
        // Heights turning back: the last band, running out from the held ring, lies in the upright band's slab and
        // crosses its walls.
        {"a band turning back through it",
         [&](int32_t j) { return j == 4 ? shifted : inset(std::min(0.6 * j, 1.1)); },
         {0, -1, -2, -3, -2.5},
         none,
         2,
         true,
         true},
    };
    test::eachCase(cases, [&](const Case& c) {
        SCOPED_TRACE(c.what);
        Array<double> heights(0, kRings);
        for (const double h : c.heights) heights.append(h);
        Array<Point2> first(0, 100), rings(0, 100), mateRings(0, 20);
        Array<int32_t> mateCounts(0, 1);
        for (int32_t j = 0; j < kRings; ++j) {
            for (const Point2& p : inset(0.6 * j)) first.append(p);
            for (const Point2& p : c.ring(j)) rings.append(p);
            if (const Array<Point2>* m = c.mate(j)) {
                for (const Point2& p : *m) mateRings.append(p);
                if (mateCounts.count() == 0) mateCounts.append(m->count());
            }
        }
        const int32_t n = inset(0).count();
        // Only bands over one ring are shown apart, and a band shown apart counts no pair alone with its mates.
        for (int32_t j = 0; j + 1 < kRings; ++j) {
            const bool apart = uprightBandApart(rings, heights, n, mateRings, mateCounts, j);
            EXPECT_EQ(apart, j == c.upright && c.apart) << "band " << j;
            Array<Point2> band(0, 40), mateBand(0, 8);
            Array<double> bandHeights(0, 2);
            for (const int32_t at : {j, j + 1}) {
                bandHeights.append(heights[at]);
                for (int32_t i = 0; i < n; ++i) band.append(rings[static_cast<int64_t>(at) * n + i]);
                for (int32_t i = 0; i < mateCounts.count() * 4 && mateCounts.count() > 0; ++i)
                    mateBand.append(mateRings[static_cast<int64_t>(at) * 4 + i]);
            }
            if (apart) {
                EXPECT_EQ(
                    crossingWallPairs(band, bandHeights, n, std::numeric_limits<int64_t>::max(), mateBand, mateCounts),
                    0);
            } else if (j == c.upright && !c.apart) {
                EXPECT_GT(crossingWallPairs(band, bandHeights, n, 1, mateBand, mateCounts), 0);
            }
        }
        // The kept count that leaves those bands' own pairs out is the whole walls' count.
        WallCrossingBase base;
        base.set(first, heights, n, mateRings, mateCounts);
        int32_t asked = 0;
        const std::function<bool(int32_t)> bandApart = [&](int32_t j) {
            ++asked;
            return uprightBandApart(rings, heights, n, mateRings, mateCounts, j);
        };
        const int64_t all = std::numeric_limits<int64_t>::max();
        const int64_t whole = crossingWallPairs(rings, heights, n, all, mateRings, mateCounts);
        EXPECT_EQ(whole > 0, c.crossing);
        for (const int64_t limit : {int64_t{1}, all})
            EXPECT_EQ(base.count(rings, limit, bandApart),
                      crossingWallPairs(rings, heights, n, limit, mateRings, mateCounts))
                << "limit " << limit;
        EXPECT_GT(asked, 0);
    });
}

// A count's answer for the same walls under another limit, where it gives one, is the count made anew with that limit:
// the sweep takes it for an alternative that makes the rings of the count before it again. Where it gives none, only a
// count can say: the one made stopped at its limit, and the new limit lies above it.
TEST(EdgeSweep, ASettledCountAnswersAsACountMadeAnew) {
    // A square with points along its edges, narrowed more at each height till it turns inside out: the walls cross
    // in many pairs.
    Array<Point2> outline(0, 16);
    for (const Point2& p : {Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10)}) outline.append(p);
    const int32_t n = 16;
    Array<Point2> fine(0, n);
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t k = 0; k < 4; ++k) fine.append(outline[i] + (outline[(i + 1) % 4] - outline[i]) * (k / 4.0));
    Array<double> heights(0, 4);
    Array<Point2> rings(0, 4 * n);
    for (int32_t j = 0; j < 4; ++j) {
        heights.append(-1.0 * j);
        for (const Point2& p : fine) rings.append(Point2(5 + (p.x - 5) * (1 - 0.7 * j), p.y));
    }
    const int64_t whole = crossingWallPairs(rings, heights, n, std::numeric_limits<int64_t>::max());
    ASSERT_EQ(whole, 12);
    const int64_t limits[] = {1, 2, whole - 1, whole, whole + 1, std::numeric_limits<int64_t>::max()};
    int32_t answered = 0, unsettled = 0;
    for (const int64_t first : limits)
        for (const int64_t next : limits) {
            SCOPED_TRACE(testing::Message() << "limit " << first << " then " << next);
            const SettledCount settled{crossingWallPairs(rings, heights, n, first), first};
            const int64_t answer = settled.answer(next);
            if (answer >= 0) {
                EXPECT_EQ(answer, crossingWallPairs(rings, heights, n, next));
                ++answered;
            } else {
                EXPECT_EQ(settled.pairs, first);
                EXPECT_GT(next, first);
                ++unsettled;
            }
        }
    // The counts with limits of 1, 2, 11 and 12 stopped at them, and leave 5, 4, 3 and 2 higher limits to a count;
    // every other pair of limits is answered.
    EXPECT_EQ(unsettled, 14);
    EXPECT_EQ(answered, 22);
}

TEST(EdgeSweep, ArcParamsCountTheClosingEdge) {
    Array<double> u(0, 4);
    EXPECT_EQ(computeArcParams(square(0, 0, 1), u), 0);
    ASSERT_EQ(u.count(), 4);
    EXPECT_EQ(u[0], 0);
    EXPECT_EQ(u[1], 0.25);
    EXPECT_EQ(u[3], 0.75);
    EXPECT_EQ(computeArcParams(points({{1, 1}, {1, 1}}), u), -1);
}

TEST(TangentFrames, CapsAndSlivers) {
    PolylineStyle style;
    style.v.depth = 2;
    straightProfile(style.perim);
    PolyShape2 face = faceOf({square(0, 0, 3)});
    PolyMesh caps, mesh;
    ASSERT_EQ(build(face, style, caps, mesh).result, 0);
    Array<Vector3> T(0, 10), B(0, 10);
    computeTangents(mesh, T, B);
    ASSERT_EQ(T.count(), mesh.uvCount());
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR((T[i] - Vector3(1, 0, 0)).length(), 0, 1e-12) << i;
        EXPECT_NEAR((B[i] - Vector3(0, 1, 0)).length(), 0, 1e-12) << i;
        EXPECT_NEAR((T[4 + i] - Vector3(-1, 0, 0)).length(), 0, 1e-12) << i;
    }

    // Lists already longer than the mesh's, or given exactly the right room, come out the same.
    Array<Vector3> longT(0, 10), longB(0, 10);
    longT.setCount(3 * mesh.uvCount());
    longB.setCount(1);
    for (Vector3& v : longT) v = Vector3(7, 7, 7);
    computeTangents(mesh, longT, longB);
    ASSERT_EQ(longT.count(), T.count());
    ASSERT_EQ(longB.count(), B.count());
    EXPECT_GE(longT.capacity(), 3 * mesh.uvCount());
    EXPECT_EQ(longB.capacity(), mesh.uvCount());
    for (int32_t i = 0; i < T.count(); ++i) {
        EXPECT_EQ(longT[i], T[i]) << i;
        EXPECT_EQ(longB[i], B[i]) << i;
    }

    Vector3 t, b;
    const Vector3 z;
    EXPECT_EQ(faceTangentFrame(z, Vector3(1, 0, 0), Vector3(2, 1e-7, 0), z, z, z, t, b), -1);
    ASSERT_EQ(faceTangentFrame(z, Vector3(1, 0, 0), Vector3(0, 1, 0), z, z, z, t, b), 0);
    EXPECT_EQ(t, Vector3());
    EXPECT_EQ(b, Vector3());
}

TEST(TangentFrames, AFramesDirectionsAreTheGradientsOfUAndVInTheTrianglesPlane) {
    // Skewed triangles in general position: T meets e1 and e2 in du1 and du2 and lies in the plane; B the same for v.
    struct Case {
        Vector3 p0, p1, p2, t0, t1, t2;
    } cases[] = {
        {{1, 2, 3}, {4, 2.5, 1}, {0.5, 5, 4}, {0.1, 0.2, 0}, {0.7, 0.3, 0}, {0.2, 0.9, 0}},
        {{-3, 0, 2}, {-1, 1, -2}, {2, -2, 0.5}, {1, 1, 0}, {0, 2, 0}, {3, -1, 0}},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        Vector3 T, B;
        ASSERT_EQ(faceTangentFrame(c.p0, c.p1, c.p2, c.t0, c.t1, c.t2, T, B), 0);
        const Vector3 e1 = c.p1 - c.p0, e2 = c.p2 - c.p0, N = e1.cross(e2);
        EXPECT_NEAR(T.dot(e1), c.t1.x - c.t0.x, 1e-12);
        EXPECT_NEAR(T.dot(e2), c.t2.x - c.t0.x, 1e-12);
        EXPECT_NEAR(T.dot(N), 0, 1e-12);
        EXPECT_NEAR(B.dot(e1), c.t1.y - c.t0.y, 1e-12);
        EXPECT_NEAR(B.dot(e2), c.t2.y - c.t0.y, 1e-12);
        EXPECT_NEAR(B.dot(N), 0, 1e-12);
    });
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// The loops of a glyph fixture as the face stage leaves them, each with whether it lies inside an odd number of
// others.
struct FixtureLoops {
    Array<Array<Point2>> loops{0, 16};
    Array<bool> odd{0, 16};
};

FixtureLoops fixtureLoops(const char* file) {
    FixtureLoops out;
    const looptest::Rings rings = looptest::readLoopFixture(file);
    EXPECT_FALSE(rings.empty()) << file;
    PolyMesh2 outlines;
    for (const looptest::Ring& r : rings) {
        Array<Point2> pts = looptest::toArray(r);
        // A fixture ring repeats its first point at the end.
        if (pts.count() > 1 && *pts.fromEnd(0) == pts[0]) pts.setCount(pts.count() - 1);
        test::addOutline(outlines, pts);
    }
    PolyShape2 face;
    EXPECT_EQ(addFaceLoops(outlines, face), static_cast<int32_t>(rings.size())) << file;
    EXPECT_EQ(finishFaceLoops(face, 0, 0, 0.1), 0) << file;
    Array<int32_t> starts(0, 16), depths(0, 16), ids(0, 100);
    face.loopNesting(starts, depths);
    for (int32_t l = 0; l < starts.count(); ++l) {
        face.extractWholeLoopAt(starts[l], ids);
        Array<Point2>& P = out.loops[out.loops.appendNew()];
        for (const int32_t id : ids) P.append(face.vertex(id));
        out.odd.append(depths[l] % 2 == 1);
    }
    return out;
}

// A round bevel's record (a quarter round at the front and one at the back, an eighth of the depth wide), as the
// library's large round edge samples it.
SweepRecord roundEdgeRecord() {
    SweepRecord rec;
    const Point2 round[] = {{0, 0},
                            {0.0020345138888888891, 0},
                            {0.020345138888888888, 0.0013701388888888888},
                            {0.039861111111111111, 0.0053611111111111108},
                            {0.05836874999999999, 0.011793749999999999},
                            {0.075688888888888889, 0.02048888888888889},
                            {0.10605000000000001, 0.043949999999999996},
                            {0.1295111111111111, 0.074311111111111119},
                            {0.13820625, 0.091631250000000011},
                            {0.1446388888888889, 0.11013888888888888},
                            {0.14862986111111112, 0.12965486111111113},
                            {0.14999999999999999, 0.14999999999999999},
                            {0.14999999999999999, 0.84999999999999998},
                            {0.14862986111111112, 0.87034513888888887},
                            {0.1446388888888889, 0.88986111111111132},
                            {0.13820625, 0.90836874999999995},
                            {0.1295111111111111, 0.92568888888888912},
                            {0.10605000000000001, 0.95604999999999996},
                            {0.075688888888888889, 0.97951111111111122},
                            {0.05836874999999999, 0.98820625000000006},
                            {0.039861111111111111, 0.99463888888888874},
                            {0.020345138888888888, 0.99862986111111118},
                            {0.0020345138888888891, 1},
                            {0, 1}};
    for (const Point2& q : round) {
        rec.points.append(q);
        rec.v.append(1 - q.y);
        rec.materials.append(2);
    }
    return rec;
}

// A glyph's fixture and the depth its loops are swept at (font units, the bevel 0.15 of it wide).
struct DepthCase {
    const char* file;
    double depth;
};

// Sweeps every loop of each case's glyph at a round edge with the mitre given, alone and with every other loop of the
// glyph as a mate not swept yet, once with a switch of the sweep's scratch off and once on: the repairs and hold
// chosen, and every vertex, must be alike. Returns how many of the sweeps chose repairs that reached() says the cases
// are there to reach.
template <size_t N>
int32_t sweepsAlikeEitherWay(const DepthCase (&cases)[N], int32_t mitreMethod, bool SweepScratch::*switched,
                             const std::function<bool(uint8_t)>& reached) {
    Array<SweepRecord> records(0, 1);
    records.append(roundEdgeRecord());
    int32_t reachedCount = 0;
    test::eachCase(cases, [&](const DepthCase& c) {
        const FixtureLoops face = fixtureLoops(c.file);
        SweepParts parts;
        parts.depth = c.depth;
        parts.mitreMethod = mitreMethod;
        for (int32_t l = 0; l < face.loops.count(); ++l) {
            SolidMates mates(0, 4);
            for (int32_t k = 0; k < face.loops.count(); ++k)
                if (k != l) mates.append(SolidMate{&face.loops[k], nullptr, nullptr});
            for (const bool withMates : {false, true}) {
                PolyMesh mesh[2];
                Array<uint8_t> repairs[2] = {Array<uint8_t>(0, 1), Array<uint8_t>(0, 1)};
                Array<double> widest[2] = {Array<double>(0, 1), Array<double>(0, 1)};
                for (const int32_t k : {0, 1}) {
                    OutlineOffsetter offsetter;
                    SweepScratch scratch;
                    scratch.*switched = k == 1;
                    DiagnosticsCapture capture;
                    sweepLoop(offsetter, face.loops[l], face.odd[l], records, 1, parts, mesh[k], nullptr, nullptr,
                              withMates ? &mates : nullptr, &repairs[k], &widest[k], &scratch);
                }
                const std::string what = std::string(c.file) + " depth " + std::to_string(static_cast<int>(c.depth)) +
                                         " loop " + std::to_string(l) + (withMates ? " with mates" : "");
                ASSERT_EQ(repairs[0].count(), 1) << what;
                ASSERT_EQ(repairs[1].count(), 1) << what;
                EXPECT_EQ(int{repairs[1][0]}, int{repairs[0][0]}) << what;
                EXPECT_EQ(std::memcmp(&widest[1][0], &widest[0][0], sizeof(double)), 0)
                    << what << ": held within " << widest[1][0] << " against " << widest[0][0];
                ASSERT_EQ(mesh[1].vertexCount(), mesh[0].vertexCount()) << what;
                bool same = true;
                for (int32_t v = 0; v < mesh[0].vertexCount(); ++v)
                    same = same && std::memcmp(&mesh[1].getVertex(v), &mesh[0].getVertex(v), sizeof(Vector3)) == 0;
                EXPECT_TRUE(same) << what;
                reachedCount += reached(repairs[0][0]) ? 1 : 0;
            }
        }
    });
    return reachedCount;
}

// The fast mitre's loops whose walls cross and that have no alternative of their own count the complex mitre's rings
// first, and their own rings only as far as the comparison with those needs: the repairs and hold chosen, and so
// every ring, are those of the counts made whole in the order the alternatives are tried. The depths put the complex
// mitre's walls clear and crossing, fewer and more than the fast mitre's, with and without the mates' walls.
TEST(EdgeSweep, CountsOrderedToSpareThemChooseTheSameRepairs) {
    const DepthCase cases[] = {
        {"dejavu-sans-bold-TY.txt", 3200},
        {"dejavu-sans-accented.txt", 1400},
        {"dejavu-sans-accented.txt", 1800},
        {"liberation-serif-italic-f-paren.txt", 1000},
        {"liberation-serif-italic-paren-j.txt", 2400},
        {"liberation-serif-italic-paren-j.txt", 3200},
    };
    // The top bit of the repairs chosen says the loop takes the complex mitre's rings: the cases do reach them.
    EXPECT_GT(sweepsAlikeEitherWay(cases, 0, &SweepScratch::countShortcuts,
                                   [](uint8_t repairs) { return (repairs & 0x80) != 0; }),
              4);
}

// The complex mitre's loops whose rings as made leave many crossing pairs with the stops at a channel's middle at hand
// count the alternatives before the stops first only up to a cap, and again after the stops only where nothing has
// left fewer than the cap: the repairs and hold chosen, and so every ring, are those of the counts made whole in the
// order the alternatives are tried. The depths put the stops ahead of the others and behind them, ties between them
// among the cases, with and without the mates' walls.
TEST(EdgeSweep, CountsCappedBeforeTheStopsChooseTheSameRepairs) {
    const DepthCase cases[] = {
        {"dejavu-sans-bold-TY.txt", 2400},
        {"dejavu-sans-bold-TY.txt", 3200},
        {"dejavu-sans-accented.txt", 1200},
        {"dejavu-sans-accented.txt", 1400},
        {"dejavu-sans-accented.txt", 1800},
        {"dejavu-sans-accented.txt", 2400},
        {"liberation-sans-accented.txt", 1000},
        {"liberation-sans-accented.txt", 1400},
        {"liberation-sans-accented.txt", 2400},
        {"liberation-serif-italic-f-paren.txt", 1000},
        {"liberation-serif-italic-f-paren.txt", 1800},
        {"liberation-serif-italic-paren-j.txt", 1800},
        {"liberation-serif-italic-paren-j.txt", 2400},
        {"liberation-serif-italic-paren-j.txt", 3200},
    };
    // The cases do choose the stops.
    EXPECT_GT(sweepsAlikeEitherWay(
                  cases, 1, &SweepScratch::capsCountsBeforeStops,
                  [](uint8_t repairs) { return (repairs & (kStopAtMidline | kStopEveryPointAtMidline)) != 0; }),
              4);
}

} // namespace
} // namespace qx
