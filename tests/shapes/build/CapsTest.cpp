#include "shapes/build/Caps.h"

#include "scene/core/Diagnostics.h"

#include "shapes/loops/OutlineNormals.h"
#include "shapes/loops/OverlapResolution.h"
#include "tests/shapes/build/BuildFixtures.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using namespace test;

PolyShape2 loopsOf(std::initializer_list<Array<Point2>> loops) {
    PolyShape2 shape;
    Array<Point2> n(0, 10);
    for (const Array<Point2>& l : loops) shape.addLoop(l, n);
    shape.organizeLoops();
    shape.weld(0.001);
    return shape;
}

int32_t facesOfSection(const PolyMesh& m, int32_t section) {
    int32_t n = 0;
    for (int32_t i = 0; i < m.polygonCount(); ++i) n += m.polygon(i).section == section ? 1 : 0;
    return n;
}

TEST(Caps, SquareWithAHoleCoversOnlyTheRing) {
    PolyShape2 shape = loopsOf({square(0, 0, 10), square(3, 3, 4)});
    PolyMesh cap;
    addCaps(shape, 5, CapParts{15, 1, 2}, cap);
    ASSERT_EQ(cap.vertexCount(), 16);
    EXPECT_EQ(cap.normalCount(), 16);
    EXPECT_EQ(cap.uvCount(), 16);
    EXPECT_NEAR(capArea(cap, 0), 100 - 16, 1e-9);
    // Seen from +z the back pieces run the other way round: from behind they are the same ring.
    EXPECT_NEAR(capArea(cap, -5), -(100 - 16), 1e-9);
    EXPECT_EQ(facesOfSection(cap, 1), facesOfSection(cap, 2));
    for (int32_t i = 0; i < 8; ++i) {
        const Vector3 &f = cap.getVertex(i), &b = cap.getVertex(8 + i);
        EXPECT_EQ(Vector3(f.x, f.y, -5), b);
        EXPECT_EQ(cap.getNormal(i), Vector3(0, 0, 1));
        EXPECT_EQ(cap.getNormal(8 + i), Vector3(0, 0, -1));
        EXPECT_EQ(cap.getUV(i), Vector3(f.x / 10, f.y / 10, 0));
        EXPECT_EQ(cap.getUV(8 + i), Vector3(1 - f.x / 10, f.y / 10, 0));
    }
    // Each polygon's three index lists are one list.
    for (int32_t i = 0; i < cap.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = cap.polygon(i);
        for (int32_t k = 0; k < p.count(); ++k) {
            EXPECT_EQ(p.uvList()[k], p.vertexList()[k]);
            EXPECT_EQ(p.normalList()[k], p.vertexList()[k]);
        }
    }
}

TEST(Caps, PartsAndDepthDecideTheBlocksAndPieces) {
    struct Case {
        const char* what;
        int32_t parts;
        double depth;
        int32_t vertices, front, back;
    } cases[] = {
        {"front and back", 3, 2, 8, 1, 1},
        {"depth 0: front only", 3, 0, 4, 1, 0},
        {"negative depth: front only", 3, -2, 4, 1, 0},
        {"back only keeps the front block", 2, 2, 8, 0, 1},
        {"no cap part", 12, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PolyShape2 shape = loopsOf({square(0, 0, 1)});
        PolyMesh cap;
        addCaps(shape, c.depth, CapParts{c.parts, 4, 5}, cap);
        EXPECT_EQ(cap.vertexCount(), c.vertices) << c.what;
        EXPECT_EQ(facesOfSection(cap, 4), c.front) << c.what;
        EXPECT_EQ(facesOfSection(cap, 5), c.back) << c.what;
    }
}

TEST(Caps, ZeroWidthGivesZeroU) {
    Array<Point2> n(0, 4);
    PolyShape2 shape;
    shape.addLoop(points({{2, 0}, {2, 1}, {2, 3}}), n);
    PolyMesh cap;
    addCaps(shape, 1, CapParts{}, cap);
    ASSERT_EQ(cap.uvCount(), 6);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(cap.getUV(i).x, 0) << i;
    EXPECT_EQ(cap.getUV(2).y, 1);
    EXPECT_EQ(cap.polygonCount(), 0);
}

TEST(Caps, CapAreaEqualsOutlineAreaOnCrossingAndTouchingArt) {
    // Two overlapping squares, resolved into their union, and a square touching another at a corner.
    PolyShape2 overlap = loopsOf({square(0, 0, 2), square(1, 1, 2)});
    overlap = resolveOverlaps(std::move(overlap));
    overlap.weld(0.001);
    PolyShape2 touching = loopsOf({square(0, 0, 2), square(2, 2, 2)});
    PolyShape2 manyPoints = loopsOf({regular(3000, {0, 0}, 50)});
    struct Case {
        const char* what;
        PolyShape2* shape;
        double area;
    } cases[] = {
        {"overlapping squares", &overlap, 7},
        {"squares touching at a corner", &touching, 8},
        {"3000-gon", &manyPoints, 0.5 * 3000 * 50 * 50 * std::sin(2 * M_PI / 3000)},
    };
    for (const Case& c : cases) {
        PolyMesh cap;
        addCaps(*c.shape, 1, CapParts{1, 0, 0}, cap);
        EXPECT_NEAR(capArea(cap, 0), c.area, 1e-6 * c.area) << c.what;
    }
}

// Triangles of no area in the fan from each polygon's first corner, the cut renderers and exporters make.
int32_t flatFanTriangles(const PolyMesh& m) {
    int32_t flats = 0;
    for (int32_t i = 0; i < m.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = m.polygon(i);
        for (int32_t j = 2; j < p.count(); ++j) {
            const Vector3 &a = m.getVertex(p.vertexList()[0]), &b = m.getVertex(p.vertexList()[j - 1]),
                          &c = m.getVertex(p.vertexList()[j]);
            if ((b - a).cross(c - a).lengthSquared() == 0) ++flats;
        }
    }
    return flats;
}

TEST(Caps, StraightCornersKeptWithoutFlatFanTriangles) {
    // Straight corners on runs of the outline stay in the pieces (the side walls share them), but no fan from a
    // polygon's first corner may cross three of them: the polygon starts where its fan has none, and a piece with
    // straight corners on several runs of one line each, where no corner has such a fan, is cut into triangles.
    struct Case {
        const char* what;
        Array<Point2> outline;
        double area;
    } cases[] = {
        {"square, two straight corners on the bottom", points({{0, 0}, {3, 0}, {6, 0}, {10, 0}, {10, 10}, {0, 10}}),
         100},
        {"square, straight corners on every side",
         points({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}}), 100},
        {"triangle, two straight corners on each side",
         points({{0, 0}, {4, 0}, {8, 0}, {12, 0}, {8, 4}, {4, 8}, {0, 12}, {0, 8}, {0, 4}}), 72},
        {"start on a straight corner", points({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), 100},
    };
    for (const Case& c : cases) {
        PolyShape2 shape = loopsOf({c.outline});
        PolyMesh cap;
        addCaps(shape, 4, CapParts{3, 1, 2}, cap);
        EXPECT_EQ(flatFanTriangles(cap), 0) << c.what;
        EXPECT_NEAR(capArea(cap, 0), c.area, 1e-9) << c.what;
        EXPECT_NEAR(capArea(cap, -4), -c.area, 1e-9) << c.what;
        // Every corner of the outline is a corner of some piece on both caps.
        std::vector<int32_t> used(cap.vertexCount(), 0);
        for (int32_t i = 0; i < cap.polygonCount(); ++i)
            for (int32_t k = 0; k < cap.polygon(i).count(); ++k) used[cap.polygon(i).vertexList()[k]] = 1;
        for (int32_t v = 0; v < cap.vertexCount(); ++v) EXPECT_EQ(used[v], 1) << c.what << ": corner " << v;
    }
}

// Polygons of the cap whose corner list runs a -> b -> a somewhere (cyclically).
int32_t spikedPolygons(const PolyMesh& m) {
    int32_t spiked = 0;
    for (int32_t i = 0; i < m.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = m.polygon(i);
        bool spike = false;
        for (int32_t k = 0; k < p.count(); ++k)
            spike = spike || m.getVertex(p.vertexList()[k]) == m.getVertex(p.vertexList()[(k + 2) % p.count()]);
        spiked += spike ? 1 : 0;
    }
    return spiked;
}

TEST(Caps, SpikesOfAPieceAreFlattenedAway) {
    // A chain of corners whose end is cut open cannot be taken apart into convex pieces: it is read as runs of
    // corners, and there a hair (out to a tip and back to the same corner, a -> b -> a) would reach the cap. The tip
    // is flattened onto its base and dropped; the run keeps the rest in order.
    struct Case {
        const char* what;
        std::vector<Point2> corners;
        std::vector<int32_t> chain; // vertex of each record in order; the last links to a cut record
        int32_t tip; // a corner no polygon may have, or -1
    } cases[] = {
        {"hair out of the right side",
         {{0, 0}, {10, 0}, {10, 5}, {15, 5}, {10, 10}, {0, 10}, {-5, 5}},
         {0, 1, 2, 3, 2, 4, 5, 6},
         3},
        // The tip inside the square may be a corner of the convex pieces taken before the cut is met.
        {"hair into the square", {{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}, {-5, 5}}, {0, 1, 2, 3, 2, 4, 5}, -1},
    };
    for (const Case& c : cases) {
        PolyShape2 shape;
        for (const Point2& p : c.corners) shape.addVertex(p);
        const int32_t n = static_cast<int32_t>(c.chain.size());
        for (int32_t k = 0; k < n; ++k) (void)shape.addRecord(c.chain[k], k + 1);
        (void)shape.addRecord(0, -1); // the cut: the chain never closes
        PolyMesh cap;
        DiagnosticsCapture quiet;
        addCaps(shape, 2, CapParts{3, 1, 2}, cap);
        ASSERT_GT(cap.polygonCount(), 0) << c.what;
        EXPECT_EQ(spikedPolygons(cap), 0) << c.what;
        const int32_t blockSize = static_cast<int32_t>(c.corners.size());
        for (int32_t i = 0; i < cap.polygonCount(); ++i) {
            const PolyMesh::Polygon& p = cap.polygon(i);
            for (int32_t k = 0; k < p.count(); ++k) EXPECT_NE(p.vertexList()[k] % blockSize, c.tip) << c.what;
        }
    }
}
} // namespace
} // namespace qx
