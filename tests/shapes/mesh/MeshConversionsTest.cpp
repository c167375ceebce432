/*
 * Checks four mesh conversions: copying one section, cutting polygons into fans, giving each
 * distinct corner its own vertex, and welding near positions. Each test fills a small source mesh,
 * converts it into a destination and mostly compares the result as text with a golden string. The
 * texture vertices and normals made by fill() carry their index in their coordinates, so the text
 * shows which source element each output line came from. Element order and numbering are therefore
 * part of what is checked, not only the shape.
 */
#include "shapes/mesh/MeshConversions.h"

#include "MeshText.h"
#include "scene/core/Diagnostics.h"

#include <gtest/gtest.h>

#include <limits>

namespace qx {
namespace {

using namespace qx::meshtest;

// Points along x whose coordinate is their index, so a copied vertex still tells its old number.
// They are collinear, which does not matter to conversions that go by index.
std::vector<Vector3> row(int32_t n) {
    std::vector<Vector3> p;
    for (int32_t i = 0; i < n; ++i) p.emplace_back(i, 0, 0);
    return p;
}

TEST(CopyMesh, TakesOneSectionWithTheElementsItUsesInOrderOfFirstUse) {
    PolyMesh src;
    fill(src, row(10),
         {{{0, 1, 2}, {}, {}, 0}, {{7, 3, 9}, {4, 1, 2}, {}, 2}, {{3, 5, 9}, {1, 0, 2}, {}, 2}, {{4, 5}, {}, {}, 1}},
         5);
    PolyMesh dst;
    copyMesh(src, dst, 2);
    // Numbers are given at first use: vertices 7, 3, 9, 5 become 0, 1, 2, 3 and texture vertices
    // 4, 1, 2, 0 likewise, so the second face 3 5 9 turns into 1 3 2. The copied faces carry
    // section 0, not the 2 they were selected by.
    EXPECT_EQ(meshText(dst), "v 7 0 0\nv 3 0 0\nv 9 0 0\nv 5 0 0\n"
                             "t 4 40 0\nt 1 10 0\nt 2 20 0\nt 0 0 0\n"
                             "f 0 0: 0 1 2 | 0 1 2 |\n"
                             "f 0 0: 1 3 2 | 1 3 2 |\n");

    // Asking for a section that no polygon has leaves the destination as it was, its earlier
    // vertex included.
    PolyMesh untouched;
    fill(untouched, {{1, 1, 1}}, {});
    copyMesh(src, untouched, 5);
    EXPECT_EQ(meshText(untouched), "v 1 1 1\n");
}

TEST(CopyMesh, PolygonNamingAMissingElementIsLeftOut) {
    PolyMesh src;
    fill(src, row(3), {{{0, 1, 7}, {}, {}, 0}, {{0, 1, 2}, {}, {}, 0}});
    PolyMesh dst;
    copyMesh(src, dst, 0);
    // Only the polygon lines are compared, so this does not settle which vertices the left-out
    // polygon brings along.
    EXPECT_EQ(polygonText(dst), "f 0 0: 0 1 2 | |\n");
}

TEST(QuadrangulateMesh, CutsFansAroundTheFirstCorner) {
    // Each piece takes corner 0 and up to maxSides - 1 further corners, and the next starts at the
    // last one used: a pentagon cut to 4 gives 0 1 2 3, then 0 3 4. Texture and normal entries
    // follow their corners. The two-corner line is dropped, yet five corners of the same kind are
    // cut and keep it, so the kind alone does not decide.
    struct Case {
        const char* what;
        Face face;
        int32_t maxSides;
        const char* polygons;
    } cases[] = {
        {"hexagon", {{0, 1, 2, 3, 4, 5}}, 4, "f 0 0: 0 1 2 3 | |\nf 0 0: 0 3 4 5 | |\n"},
        {"pentagon", {{0, 1, 2, 3, 4}}, 4, "f 0 0: 0 1 2 3 | |\nf 0 0: 0 3 4 | |\n"},
        {"quadrilateral stays whole", {{0, 1, 2, 3}}, 4, "f 0 0: 0 1 2 3 | |\n"},
        {"line is dropped", {{0, 1}, {}, {}, 0, kPolygonLine}, 4, ""},
        {"triangles", {{0, 1, 2, 3, 4}}, 3, "f 0 0: 0 1 2 | |\nf 0 0: 0 2 3 | |\nf 0 0: 0 3 4 | |\n"},
        {"below three sides nothing", {{0, 1, 2, 3}}, 2, ""},
        {"texture list of full length kept",
         {{0, 1, 2, 3, 4}, {5, 4, 3, 2, 1}, {0, 0, 0, 0, 0}, 3},
         4,
         "f 0 3: 0 1 2 3 | 5 4 3 2 | 0 0 0 0\nf 0 3: 0 3 4 | 5 2 1 | 0 0 0\n"},
        {"kind kept", {{0, 1, 2, 3, 4}, {}, {}, 1, kPolygonLine}, 4, "f 1 1: 0 1 2 3 | |\nf 1 1: 0 3 4 | |\n"},
    };
    for (const Case& c : cases) {
        PolyMesh src, dst;
        fill(src, row(6), {c.face}, 6, 1);
        DiagnosticsCapture capture;
        quadrangulateMesh(src, dst, c.maxSides);
        std::string out = capture.output();
        // The message is expected even where no polygon comes out.
        EXPECT_EQ(out, "quadrangulating to " + std::to_string(c.maxSides) + " sides.\n") << c.what;
        // All elements are carried over, used or not: the quadrilateral names four vertices and
        // the result still has six.
        EXPECT_EQ(dst.vertexCount(), 6) << c.what;
        EXPECT_EQ(dst.uvCount(), 6) << c.what;
        EXPECT_EQ(polygonText(dst), c.polygons) << c.what;
    }
}

TEST(QuadrangulateMesh, ShortTextureListIsDropped) {
    PolyMesh src;
    src.addVertex(Vector3(0, 0, 0));
    src.addVertex(Vector3(1, 0, 0));
    src.addVertex(Vector3(1, 1, 0));
    src.addUV(Vector3(0, 0, 0));
    // A sink of its own, since a PolyMesh would itself refuse the short list.
    struct ShortUVs : MeshSink {
        int32_t polygonCount() const override { return 1; }
        // Any of the pointers may be null, so a caller can ask for the counts before it has room
        // for the lists. One texture index for three corners is the mismatch under test; the whole
        // list is expected to go, not to be filled up.
        void getPolygon(int32_t, int32_t* kind, int32_t* section, int32_t* nV, int32_t* v, int32_t* nUV, int32_t* uv,
                        int32_t* nN, int32_t*) const override {
            if (kind) *kind = 0;
            if (section) *section = 0;
            if (nV) *nV = 3;
            if (nUV) *nUV = 1;
            if (nN) *nN = 0;
            if (v) v[0] = 0, v[1] = 1, v[2] = 2;
            if (uv) uv[0] = 0;
        }
    } shortUVs;
    PolyMesh dst;
    DiagnosticsCapture capture;
    quadrangulateMesh(shortUVs, dst, 4);
    EXPECT_EQ(polygonText(dst), "f 0 0: 0 1 2 | |\n");
}

TEST(ExpandMeshCorners, OneVertexPerDistinctCorner) {
    // Two triangles over the square's diagonal 1-3.
    const std::vector<Vector3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // In the result a corner has one number for its position, texture vertex and normal. The
    // vertices come in the order of the source vertices, not of first use: the first face 0 1 3
    // becomes 0 1 4 once vertex 1 is doubled, because both its copies and vertex 2 come before
    // vertex 3. A vertex no face uses, such as 2 in the last case, is left out.
    struct Case {
        const char* what;
        std::vector<Face> faces;
        const char* mesh;
    } cases[] = {
        {"shared corners agree",
         {{{0, 1, 3}, {0, 1, 3}, {0, 0, 0}, 1}, {{1, 2, 3}, {1, 2, 3}, {0, 0, 0}, 2}},
         "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
         "t 0 0 0\nt 1 10 0\nt 2 20 0\nt 3 30 0\n"
         "n 0 0 0\nn 0 0 0\nn 0 0 0\nn 0 0 0\n"
         "f 0 1: 0 1 3 | 0 1 3 | 0 1 3\nf 0 2: 1 2 3 | 1 2 3 | 1 2 3\n"},
        {"one shared corner with another texture vertex",
         {{{0, 1, 3}, {0, 1, 3}, {0, 0, 0}, 1}, {{1, 2, 3}, {4, 2, 3}, {0, 0, 0}, 2}},
         "v 0 0 0\nv 1 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
         "t 0 0 0\nt 1 10 0\nt 4 40 0\nt 2 20 0\nt 3 30 0\n"
         "n 0 0 0\nn 0 0 0\nn 0 0 0\nn 0 0 0\nn 0 0 0\n"
         "f 0 1: 0 1 4 | 0 1 4 | 0 1 4\nf 0 2: 2 3 4 | 2 3 4 | 2 3 4\n"},
        {"no texture list gives the zero texture vertex; lines are dropped",
         {{{0, 1, 3}, {}, {1, 1, 1}, 0}, {{0, 1}, {}, {}, 0, kPolygonLine}},
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nt 0 0 0\nt 0 0 0\nt 0 0 0\nn 0 0 1\nn 0 0 1\nn 0 0 1\n"
         "f 0 0: 0 1 2 | 0 1 2 | 0 1 2\n"},
    };
    for (const Case& c : cases) {
        PolyMesh src, dst;
        fill(src, square, c.faces, 5, 2);
        expandMeshCorners(src, dst);
        EXPECT_EQ(meshText(dst), c.mesh) << c.what;
    }
}

TEST(WeldMesh, MergesPositionsWithinTheTolerance) {
    // A merged vertex keeps the earlier position, (0, 0, 0), and not a mean of the two. The faces
    // run opposite ways round, so after merging they name the same three vertices as 0 1 2 and 0 2
    // 1, and both must survive.
    struct Case {
        const char* what;
        Vector3 second;
        const char* mesh;
    } cases[] = {
        {"0.0005 apart merged", {0.0005, 0, 0}, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 0: 0 1 2 | |\nf 0 0: 0 2 1 | |\n"},
        {"0.002 apart kept",
         {0.002, 0, 0},
         "v 0 0 0\nv 0.002 0 0\nv 1 0 0\nv 0 1 0\nf 0 0: 0 2 3 | |\nf 0 0: 1 3 2 | |\n"},
        {"0.0009 apart in y merged", {0, 0.0009, 0}, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 0: 0 1 2 | |\nf 0 0: 0 2 1 | |\n"},
    };
    for (const Case& c : cases) {
        PolyMesh src, dst;
        fill(src, {{0, 0, 0}, c.second, {1, 0, 0}, {0, 1, 0}}, {{{0, 2, 3}, {}, {}, 0}, {{1, 3, 2}, {}, {}, 0}});
        weldMesh(src, dst, 0.001);
        EXPECT_EQ(meshText(dst), c.mesh) << c.what;
    }
}

TEST(WeldMesh, RebuildsEveryPolygonAsAFaceWithoutRepeatedCorners) {
    PolyMesh src, dst;
    // A quadrilateral whose last corner repeats the third (the way triangles come in fixed four-corner records),
    // and a line.
    fill(src, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0.0001}},
         {{{0, 1, 2, 3}, {0, 1, 2, 3}, {}, 4}, {{0, 2}, {}, {}, 1, kPolygonLine}}, 4);
    weldMesh(src, dst, 0.001);
    // Corner 3 lies 0.0001 from corner 2 and falls away together with its texture entry, leaving
    // three of each. The line keeps its two corners and its section but comes out as kind 0.
    EXPECT_EQ(polygonText(dst), "f 0 4: 0 1 2 | 0 1 2 |\nf 0 1: 0 2 | |\n");
    // Welding goes by position only: texture vertex 3 stays although no polygon names it any more.
    EXPECT_EQ(dst.uvCount(), 4);
}

// A comparison with NaN is false, so no distance to such a position counts as within the
// tolerance, not even between two that look alike.
TEST(WeldMesh, PositionsThatAreNotNumbersStayApart) {
    PolyMesh src, dst;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    fill(src, {{nan, 0, 0}, {nan, 0, 0}, {0, 0, 0}}, {{{0, 1, 2}, {}, {}, 0}});
    weldMesh(src, dst, 0.001);
    EXPECT_EQ(dst.vertexCount(), 3);
}

} // namespace
} // namespace qx
