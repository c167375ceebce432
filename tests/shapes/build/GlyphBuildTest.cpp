// Real glyph runs whose contours overlap, cross and touch, built into extruded meshes: the build runs through, the
// front cap covers what the oriented loops cover, and every loop edge gets its side.
#include "shapes/build/FaceLoops.h"
#include "shapes/build/MeshBuild.h"
#include "tests/shapes/build/BuildFixtures.h"
#include "tests/shapes/loops/LoopFixtures.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

int32_t sideEdges(const PolyShape2& face) {
    int32_t n = 0;
    for (const looptest::Ring& r : looptest::loopsOf(face)) n += static_cast<int32_t>(r.size());
    return n;
}

TEST(GlyphBuild, OverlappingAndTouchingGlyphsBuild) {
    for (const char* file :
         {"dejavu-sans-bold-TY.txt", "liberation-serif-italic-f-paren.txt", "liberation-serif-italic-paren-j.txt",
          "dejavu-sans-accented.txt", "liberation-sans-accented.txt"}) {
        looptest::Rings rings = looptest::readLoopFixture(file);
        ASSERT_FALSE(rings.empty()) << file;
        PolyMesh2 outlines;
        int32_t points = 0;
        for (const looptest::Ring& r : rings) {
            Array<Point2> pts = looptest::toArray(r);
            // A fixture ring repeats its first point at the end.
            if (pts.count() > 1 && *pts.fromEnd(0) == pts[0]) pts.setCount(pts.count() - 1);
            test::addOutline(outlines, pts);
            points += pts.count();
        }
        PolyShape2 face;
        ASSERT_EQ(addFaceLoops(outlines, face), static_cast<int32_t>(rings.size())) << file;
        ASSERT_EQ(finishFaceLoops(face, 0, 0, 0.1), 0) << file;
        // Overlapping and crossing contours are resolved: the caps cover their union.
        PolyShape2 oriented = looptest::shapeOf(rings);
        looptest::diagnosticsOf([&] { oriented.organizeLoops(); });
        const double loopsArea = looptest::positiveWindingAreaBySlabs(looptest::loopsOf(oriented));

        test::PolylineStyle style;
        style.v.depth = 100;
        test::straightProfile(style.perim);
        test::straightProfile(style.hole);
        PolyMesh caps, mesh;
        int32_t r = -1;
        looptest::diagnosticsOf([&] { r = buildCapsAndSides(face, true, style, BuildSettings{}, caps, mesh); });
        ASSERT_EQ(r, 0) << file;
        EXPECT_NEAR(test::capArea(mesh, 0), loopsArea, 1e-6 * loopsArea) << file;
        EXPECT_NEAR(test::capArea(mesh, -100), -loopsArea, 1e-6 * loopsArea) << file;
        EXPECT_EQ(mesh.polygonCount() - caps.polygonCount(), looptest::loopsOf(face).size() > 0 ? sideEdges(face) : 0)
            << file;
        EXPECT_LE(sideEdges(face), points) << file;
    }
}

} // namespace
} // namespace qx
