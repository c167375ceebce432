#include "shapes/mesh/VertexArrayMesh.h"

#include "MeshText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace qx {
namespace {

using namespace qx::meshtest;

std::string recordText(const InterleavedVertex& r) {
    char b[160];
    std::snprintf(b, sizeof b, "uv %g %g n %g %g %g p %g %g %g", r.u, r.v, r.nx, r.ny, r.nz, r.x, r.y, r.z);
    return b;
}

// Each drawn polygon as its kind, section and corner records.
std::string drawText(const VertexArrayMesh& m) {
    std::string s;
    int32_t at = 0;
    for (const VertexArrayMesh::Polygon& p : m.polygons) {
        s += std::to_string(p.kind) + " " + std::to_string(p.section) + ":";
        for (int32_t k = 0; k < p.count; ++k) s += " " + std::to_string(m.indices[at + k]);
        s += "\n";
        at += p.count;
    }
    return s;
}

// The unit square at z = 0 from (0, 0) to (1, 1), counter-clockwise, texture vertices equal to the positions.
void unitSquare(PolyMesh& mesh, bool withNormals) {
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)}) {
        mesh.addVertex(p);
        mesh.addUV(p.scaled(2));
    }
    mesh.addNormal(Vector3(0, 0, 1));
    mesh.addNormal(Vector3(1, 0, 0));
    int32_t v[4] = {0, 1, 2, 3}, n[4] = {0, 0, 1, 1};
    mesh.addPolygon(kPolygonFace, 3, 4, v, 4, v, withNormals ? 4 : 0, n);
}

TEST(VertexArrayMesh, EqualCornersShareOneRecord) {
    PolyMesh mesh;
    fill(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {{{0, 1, 2}, {0, 1, 2}, {0, 0, 0}, 1}, {{0, 2, 3}, {0, 2, 3}, {0, 0, 0}, 1}}, 4, 2);
    VertexArrayMesh out;
    buildVertexMesh(out, mesh);
    EXPECT_EQ(out.vertices.count(), 4);
    EXPECT_EQ(drawText(out), "0 1: 0 1 2\n0 1: 0 2 3\n");

    PolyMesh split;
    fill(split, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {{{0, 1, 2}, {0, 1, 2}, {0, 0, 0}, 1}, {{0, 2, 3}, {0, 2, 3}, {1, 1, 1}, 1}}, 4, 2);
    buildVertexMesh(out, split);
    EXPECT_EQ(out.vertices.count(), 6);
    EXPECT_EQ(drawText(out), "0 1: 0 1 2\n0 1: 3 4 5\n");
    EXPECT_EQ(out.bounds.minCorner(), Vector3(0, 0, 0));
    EXPECT_EQ(out.bounds.maxCorner(), Vector3(1, 1, 0));
}

TEST(VertexArrayMesh, UncutKeepsLinesAndPointsAndGivesFacesWithoutNormalsTheirPlane) {
    PolyMesh mesh;
    fill(mesh, {{0, 0, 0}, {0, 2, 0}, {0, 0, 2}},
         {{{0, 1, 2}}, {{0, 1}, {}, {}, 4, kPolygonLine}, {{2}, {}, {}, 5, kPolygonPoint}});
    VertexArrayMesh out;
    buildVertexMesh(out, mesh);
    EXPECT_EQ(drawText(out), "0 0: 0 1 2\n1 4: 3 4\n2 5: 5\n");
    EXPECT_EQ(recordText(out.vertices[1]), "uv 0 0 n 1 0 0 p 0 2 0");
    EXPECT_EQ(recordText(out.vertices[4]), "uv 0 0 n 0 0 0 p 0 2 0");
}

TEST(VertexArrayMesh, UncutCellSizeGivesEachFaceWhole) {
    PolyMesh mesh;
    unitSquare(mesh, true);
    int32_t line[2] = {0, 2};
    mesh.addPolygon(kPolygonLine, 0, 2, line, 0, nullptr, 0, nullptr);
    VertexArrayMesh out;
    buildSlicedVertexMesh(out, mesh, Vector3(0, 0, 0), Vector3(0, 0, 0));
    EXPECT_EQ(drawText(out), "0 3: 0 1 2 3\n");
}

TEST(VertexArrayMesh, UnitSquareCutAtOneHalfGivesTwoPieces) {
    PolyMesh mesh;
    unitSquare(mesh, true);
    VertexArrayMesh out;
    buildSlicedVertexMesh(out, mesh, Vector3(0.5, 0, 0), Vector3(0, 0, 0));
    EXPECT_EQ(drawText(out), "0 3: 0 1 2 3\n0 3: 2 4 5 3\n");
    std::string records;
    for (const InterleavedVertex& r : out.vertices) records += recordText(r) + "\n";
    // The cut's texture vertices are interpolated as they are; its normals come back to unit length.
    EXPECT_EQ(records, "uv 0 2 n 1 0 0 p 0 1 0\n"
                       "uv 0 0 n 0 0 1 p 0 0 0\n"
                       "uv 1 0 n 0 0 1 p 0.5 0 0\n"
                       "uv 1 2 n 1 0 0 p 0.5 1 0\n"
                       "uv 2 0 n 0 0 1 p 1 0 0\n"
                       "uv 2 2 n 1 0 0 p 1 1 0\n");
}

TEST(VertexArrayMesh, CutWithoutNormalsUsesThePiecePlane) {
    PolyMesh mesh;
    unitSquare(mesh, false);
    VertexArrayMesh out;
    buildSlicedVertexMesh(out, mesh, Vector3(0, 0.5, 0), Vector3(0, 0.25, 0));
    EXPECT_EQ(out.polygons.count(), 3);
    for (const InterleavedVertex& r : out.vertices) EXPECT_EQ(r.nz, 1.0f) << recordText(r);
}

// A wall 1 wide and `length` long along one axis (two triangles), cut as the drawing cuts for a point light.
struct LongWall {
    double length;
    int32_t axis;
    int32_t cells;
};

TEST(VertexArrayMesh, AMeshSpanningTooManyCellsIsCutIntoNoMoreAcrossThanTheBound) {
    const Vector3 cell(15, 15, 25);
    // A wall of ordinary length keeps its cells; a damaged depth or a huge model is cut into kMostCellsAcross along
    // its length; a wall without end is not cut along it at all.
    const LongWall cases[] = {{250, 2, 10}, {1e8, 2, 512}, {3e7, 0, 512}, {std::numeric_limits<double>::infinity(), 2, 1}};
    for (const LongWall& c : cases) {
        PolyMesh mesh;
        Vector3 far(0, 0, 0);
        far.component(c.axis) = c.length;
        const Vector3 across = c.axis == 1 ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        fill(mesh, {{0, 0, 0}, far, far + across, across}, {{{0, 1, 2}}, {{0, 2, 3}}});
        VertexArrayMesh out;
        buildSlicedVertexMesh(out, mesh, cell, Vector3(0, 0, 0));
        // The cuts along the wall: one more than its cells.
        std::set<float> cuts;
        for (const InterleavedVertex& r : out.vertices) cuts.insert(c.axis == 0 ? r.x : c.axis == 1 ? r.y : r.z);
        EXPECT_EQ(static_cast<int32_t>(cuts.size()), c.cells + 1) << c.length;
    }
}

TEST(VertexArrayMesh, RecordsStaySharedWhereTheTableGrows) {
    // A strip of 20,000 squares, each corner shared by up to four triangles: far more records than the table's
    // first buckets hold at four each, so it grows while they are found.
    PolyMesh mesh;
    const int32_t n = 20000;
    for (int32_t i = 0; i <= n; ++i) {
        mesh.addVertex(Vector3(i, 0, 0));
        mesh.addVertex(Vector3(i, 1, 0));
    }
    for (int32_t i = 0; i < n; ++i) {
        int32_t a[3] = {2 * i, 2 * i + 2, 2 * i + 3}, b[3] = {2 * i, 2 * i + 3, 2 * i + 1};
        mesh.addPolygon(kPolygonFace, 1, 3, a, 0, nullptr, 0, nullptr);
        mesh.addPolygon(kPolygonFace, 1, 3, b, 0, nullptr, 0, nullptr);
    }
    VertexArrayMesh out;
    buildVertexMesh(out, mesh);
    EXPECT_EQ(out.vertices.count(), 2 * (n + 1));
    ASSERT_EQ(out.indices.count(), 6 * n);
    for (int32_t k = 0; k < 6 * n; ++k) {
        const Vector3 p = mesh.getVertex(mesh.polygon(k / 3).vertexList()[k % 3]);
        const InterleavedVertex& r = out.vertices[out.indices[k]];
        ASSERT_TRUE(r.x == static_cast<float>(p.x) && r.y == static_cast<float>(p.y)) << k;
    }
    // The cut of the same strip into cells of 1000 shares the records at the cuts too.
    buildSlicedVertexMesh(out, mesh, Vector3(1000, 0, 0), Vector3(0, 0, 0));
    EXPECT_EQ(out.vertices.count(), 2 * (n + 1));
}

struct Collected {
    std::vector<std::string> pieces;
    static void take(void* self, const SlicePolygon& piece) {
        std::string s;
        for (const Vector3& p : piece.positions) s += "(" + vec(p) + ")";
        static_cast<Collected*>(self)->pieces.push_back(s);
    }
};

TEST(SlicePolygonIntoCells, Cases) {
    struct Case {
        const char* what;
        std::vector<Vector3> corners;
        Vector3 cell;
        std::vector<std::string> pieces;
    } cases[] = {
        // Corners at x = 1 open the cell [1, 2), where only an edge of them lies: the face is one piece of [0, 1).
        {"corners on a boundary belong to the upper cell",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
         {1, 0, 0},
         {"(1 1 0)(0 0 0)(1 0 0)"}},
        {"a closing corner on the first is dropped",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0.0001}},
         {0, 0, 0},
         {"(0 0 0)(1 0 0)(1 1 0)"}},
        {"two corners and a repeat give nothing", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, 0}, {}},
        {"cut along two axes",
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
         {1, 1, 0},
         {"(0 1 0)(0 0 0)(1 0 0)(1 1 0)", "(0 2 0)(0 1 0)(1 1 0)(1 2 0)", "(1 1 0)(1 0 0)(2 0 0)(2 1 0)",
          "(1 2 0)(1 1 0)(2 1 0)(2 2 0)"}},
    };
    for (const Case& c : cases) {
        SlicePolygon p;
        for (const Vector3& v : c.corners) p.positions.append(v);
        Collected got;
        slicePolygonIntoCells(0, p, c.cell, Vector3(0, 0, 0), Collected::take, &got);
        EXPECT_EQ(got.pieces, c.pieces) << c.what;
    }
}

TEST(SlicePolygonIntoCells, CrossingNormalsAreUnitAndTextureVerticesAreNot) {
    SlicePolygon p;
    for (Vector3 v : {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 2, 0)}) {
        p.positions.append(v);
        p.uvs.append(v.scaled(3));
    }
    p.normals.append(Vector3(0, 0, 1));
    p.normals.append(Vector3(1, 0, 0));
    p.normals.append(Vector3(1, 0, 0));
    struct Crossings {
        SlicePolygon first;
        int32_t pieces = 0;
        static void take(void* self, const SlicePolygon& piece) {
            auto& c = *static_cast<Crossings*>(self);
            if (c.pieces++ == 0) c.first = piece;
        }
    } got;
    slicePolygonIntoCells(0, p, Vector3(1, 0, 0), Vector3(0, 0, 0), Crossings::take, &got);
    ASSERT_EQ(got.pieces, 2);
    // Cell [0, 1): the crossing of the closing edge, the corner at the origin, the crossing of the bottom edge.
    ASSERT_EQ(got.first.count(), 3);
    const double h = std::sqrt(0.5);
    EXPECT_EQ(vec(got.first.positions[2]), "1 0 0");
    EXPECT_EQ(vec(got.first.uvs[2]), "3 0 0");
    EXPECT_NEAR(got.first.normals[2].x, h, 1e-12);
    EXPECT_NEAR(got.first.normals[2].z, h, 1e-12);
}

TEST(SlicePolygonIntoCells, LongPolygonsAreCutWhole) {
    // Far more corners than any fixed working polygon would hold.
    SlicePolygon p;
    const int32_t n = 3000;
    for (int32_t k = 0; k < n; ++k) {
        double a = 2 * M_PI * k / n;
        p.positions.append(Vector3(10 * std::cos(a), 10 * std::sin(a), 0));
    }
    Collected got;
    slicePolygonIntoCells(0, p, Vector3(100, 0, 0), Vector3(0, 0, 0), Collected::take, &got);
    ASSERT_EQ(got.pieces.size(), 2u);
}

TEST(VertexHash, BucketsOfFarCoordinatesAndNonNumbersStayInRange) {
    const float big = 3e9f, inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    for (InterleavedVertex r :
         {InterleavedVertex{0, 0, 0, 0, 1, 0, 0, 0}, InterleavedVertex{1, 1, 0, 0, 1, -big, big, 5e6f},
          InterleavedVertex{inf, -inf, nan, 0, 0, nan, 0, 0}}) {
        int32_t h = vertexHashBucket(r);
        EXPECT_GE(h, 0);
        EXPECT_LT(h, 4093);
    }
    // A plain integer sum where one exists: 241 * 1 = 241, and -383 wraps to 4093 - 383.
    EXPECT_EQ(vertexHashBucket({0, 0, 0, 0, 1, 0, 0, 0}), 241);
    EXPECT_EQ(vertexHashBucket({-1, 0, 0, 0, 0, 0, 0, 0}), 4093 - 383);

    VertexArrayMesh m;
    EXPECT_EQ(m.addVertex(Vector3(5e6, -5e6, 1e30), Vector3(0, 0, 1), Vector3(0, 0, 0)), 0);
    EXPECT_EQ(m.addVertex(Vector3(5e6, -5e6, 1e30), Vector3(0, 0, 1), Vector3(0, 0, 0)), 0);
    resetVertexHash();
}

} // namespace
} // namespace qx
