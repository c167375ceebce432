/*
 * Checks that extractPolygon3D passes convex polygons through whole, drops degenerate ones and
 * takes the others apart into convex pieces. Each test describes its source as positions and faces
 * and hands them to split(), which runs the extraction with diagnostics captured and returns the
 * new mesh, its polygons as text and the messages written. The messages tell the two paths apart:
 * a polygon that went through the kernel leaves a line, one passed whole leaves none. The
 * geometric checks read the pieces back through their vertex indices, so they rely on the vertices
 * being carried over unchanged in number.
 */
#include "shapes/mesh/ExtractPolygon3D.h"

#include "MeshText.h"
#include "scene/core/Diagnostics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qx {
namespace {

using namespace qx::meshtest;

struct Split {
    PolyMesh dst;
    std::string polygons;
    std::string output;
};

// Runs one extraction. The source always gets 8 texture vertices and 8 normals, so a face may name
// indices 0 to 7 in those lists. The count checks run for every caller: the pieces reuse the
// source's indices, so no element may be added or left out.
std::unique_ptr<Split> split(const std::vector<Vector3>& positions, const std::vector<Face>& faces) {
    PolyMesh src;
    fill(src, positions, faces, 8, 8);
    auto s = std::make_unique<Split>();
    // Has to exist before the extraction, or the kernel's messages would not be caught.
    DiagnosticsCapture capture;
    extractPolygon3D(src, s->dst);
    s->output = capture.output();
    s->polygons = polygonText(s->dst);
    EXPECT_EQ(s->dst.vertexCount(), src.vertexCount());
    EXPECT_EQ(s->dst.uvCount(), src.uvCount());
    EXPECT_EQ(s->dst.normalCount(), src.normalCount());
    return s;
}

// The corners of the L, counter-clockwise about +z, in the plane x + z = 0 tilted about y.
std::vector<Vector3> tiltedL() {
    std::vector<Vector3> p;
    // Corner 3, at (1, 1), is the reflex one that keeps the L from being convex.
    for (Point2 q : {Point2(0, 0), Point2(2, 0), Point2(2, 1), Point2(1, 1), Point2(1, 2), Point2(0, 2)})
        p.emplace_back(q.x, q.y, -q.x);
    return p;
}

// Whether every corner turns strictly left seen against n. Only the sign of the dot product
// counts, so n need not be of unit length; a straight corner gives 0 and fails. In the flat L the
// corner at (1, 1) has edges (-1, 0) and (0, 1), cross product -1, hence false.
bool convexAbout(const MeshSink& mesh, const std::vector<int32_t>& v, const Vector3& n) {
    const size_t m = v.size();
    for (size_t k = 0; k < m; ++k) {
        Vector3 a = mesh.getVertex(v[k]), b = mesh.getVertex(v[(k + 1) % m]), c = mesh.getVertex(v[(k + 2) % m]);
        if ((b - a).cross(c - b).dot(n) <= 0) return false;
    }
    return true;
}

TEST(ExtractPolygon3D, ConvexPolygonsPassWholeAndDegenerateOnesAreDropped) {
    // The first four are the unit square; the last two lie on the line x = y = z through corner 0,
    // so the face 0 4 5 has no area.
    std::vector<Vector3> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}, {3, 3, 3}};
    struct Case {
        const char* what;
        Face face;
        const char* polygons;
    } cases[] = {
        {"convex quadrilateral with its lists",
         {{0, 1, 2, 3}, {7, 6, 5, 4}, {1, 1, 2, 2}, 3},
         "f 0 3: 0 1 2 3 | 7 6 5 4 | 1 1 2 2\n"},
        {"clockwise quadrilateral is convex about its own normal", {{3, 2, 1, 0}, {}, {}, 1}, "f 0 1: 3 2 1 0 | |\n"},
        {"collinear corners", {{0, 4, 5}}, ""},
        {"line", {{0, 1}, {}, {}, 0, kPolygonLine}, ""},
        {"point", {{0}, {}, {}, 0, kPolygonPoint}, ""},
    };
    for (const Case& c : cases) {
        auto s = split(quad, {c.face});
        EXPECT_EQ(s->polygons, c.polygons) << c.what;
        EXPECT_EQ(s->output, "") << c.what;
    }

    // A convex ring of 300 corners in the plane y = 0 comes out as one polygon: the bound of 256
    // corners checked further down holds for pieces of a split, not for a polygon passed whole.
    std::vector<Vector3> ring;
    Face big({});
    for (int32_t k = 0; k < 300; ++k) {
        double a = 2 * M_PI * k / 300;
        ring.emplace_back(std::cos(a), 0, std::sin(a));
        big.v.push_back(k);
    }
    auto s = split(ring, {big});
    ASSERT_EQ(s->dst.polygonCount(), 1);
    EXPECT_EQ(s->dst.polygon(0).count(), 300);
}

TEST(ExtractPolygon3D, LShapeBecomesConvexFacesOnItsOwnIndices) {
    for (bool reversed : {false, true}) {
        // The texture index is 7 minus the vertex index and the normal index equals it, so a
        // piece's corner shows by its numbers alone whether its lists stayed paired.
        Face l{{0, 1, 2, 3, 4, 5}, {7, 6, 5, 4, 3, 2}, {0, 1, 2, 3, 4, 5}, 4};
        if (reversed) {
            // All three lists turn together, which flips the normal but keeps each corner's
            // texture and normal index.
            std::reverse(l.v.begin(), l.v.end());
            std::reverse(l.t.begin(), l.t.end());
            std::reverse(l.n.begin(), l.n.end());
        }
        auto s = split(tiltedL(), {l});
        ASSERT_GE(s->dst.polygonCount(), 2) << reversed;
        const Vector3 normal = Vector3(1, 0, 1).scaled(reversed ? -1 : 1);
        int32_t corners = 0;
        PolygonRecord p;
        for (int32_t i = 0; i < s->dst.polygonCount(); ++i) {
            p.read(s->dst, i);
            EXPECT_EQ(p.kind, kPolygonFace);
            EXPECT_EQ(p.section, 4);
            EXPECT_TRUE(convexAbout(s->dst, p.vertices, normal)) << s->polygons;
            ASSERT_EQ(p.uvCount(), p.count());
            ASSERT_EQ(p.normalCount(), p.count());
            // Each corner keeps the texture and normal index that its vertex had in the L.
            for (int32_t k = 0; k < p.count(); ++k) {
                EXPECT_EQ(p.uvs[k], 7 - p.vertices[k]) << s->polygons;
                EXPECT_EQ(p.normals[k], p.vertices[k]) << s->polygons;
            }
            corners += p.count();
        }
        // Two pieces are the fewest possible, and the cut between them repeats its two ends: 6 + 2
        // = 8 corners.
        EXPECT_GE(corners, 8) << s->polygons;
        // The kernel's end is reported once, when nothing is left to take.
        EXPECT_EQ(s->output, "extractPolygon exception, extractLoop called.\n");
    }
}

TEST(ExtractPolygon3D, CollinearExtraCornerGoesThroughTheKernel) {
    // A square with a corner in the middle of its bottom edge: not strictly convex, still one convex face.
    // The kernel ends each polygon it takes apart with its line; a polygon passed whole writes none.
    auto s = split({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{{0, 1, 2, 3, 4}, {}, {}, 0}});
    ASSERT_GE(s->dst.polygonCount(), 1) << s->polygons;
    EXPECT_NE(s->output.find("extractPolygon exception, extractLoop called.\n"), std::string::npos) << s->polygons;
    // The pieces cover the square once, none turning back.
    double area = 0;
    for (int32_t i = 0; i < s->dst.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = s->dst.polygon(i);
        for (int32_t k = 0; k < p.count(); ++k) {
            const Vector3 a = s->dst.getVertex(p.vertexList()[k]),
                          b = s->dst.getVertex(p.vertexList()[(k + 1) % p.count()]),
                          c = s->dst.getVertex(p.vertexList()[(k + 2) % p.count()]);
            // Zero is allowed because the corner at (1, 0, 0) lies straight between its
            // neighbours.
            EXPECT_GE((b - a).cross(c - b).z, 0) << s->polygons;
        }
        // Signed area as a fan from the piece's first corner. The turns alone would not show a
        // missing or doubled piece; the sum must be 2 * 2 = 4.
        for (int32_t k = 1; k + 1 < p.count(); ++k) {
            const Vector3 a = s->dst.getVertex(p.vertexList()[0]), b = s->dst.getVertex(p.vertexList()[k]),
                          c = s->dst.getVertex(p.vertexList()[k + 1]);
            area += 0.5 * (b - a).cross(c - a).z;
        }
    }
    EXPECT_NEAR(area, 4.0, 1e-12) << s->polygons;
}

TEST(ExtractPolygon3D, PolygonsLongerThanAnyFixedBufferAreSplit) {
    // A 5000-gon with one corner pulled in to the centre: concave, and longer than 4096 corners.
    std::vector<Vector3> p;
    Face ring({});
    const int32_t n = 5000;
    for (int32_t k = 0; k < n; ++k) {
        // Corner 0 sits at the centre while its neighbours stay on the circle, 0.072 degrees to
        // either side, so it is strongly reflex.
        double a = 2 * M_PI * k / n, r = k == 0 ? 0.0 : 100.0;
        p.emplace_back(r * std::cos(a), r * std::sin(a), 0);
        ring.v.push_back(k);
    }
    auto s = split(p, {ring});
    int32_t corners = 0;
    for (int32_t i = 0; i < s->dst.polygonCount(); ++i) {
        EXPECT_LE(s->dst.polygon(i).count(), 256);
        corners += s->dst.polygon(i).count();
    }
    // 5000 corners in pieces of at most 256 need at least 5000 / 256 = 19.5, so 20 pieces.
    EXPECT_GE(s->dst.polygonCount(), 20);
    EXPECT_GE(corners, n);
}

} // namespace
} // namespace qx
