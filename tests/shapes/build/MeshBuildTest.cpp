#include "shapes/build/MeshBuild.h"
#include "scene/core/Diagnostics.h"
#include "shapes/build/FaceLoops.h"
#include "shapes/loops/OutlineNormals.h"
#include "tests/shapes/build/BuildFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

using namespace test;

// A small face found by fuzzing (mesh-build-offset-sliver-tiles.bin): one loop of 13 points on a 64 x 64 grid,
// folding over itself, whose front-face offset leaves a sliver tens of thousands of units long. Cut into cap tiles
// it makes some 40,000 records in thousands of tiles, which the convex-piece extraction and the grid clip once took
// seconds over (a minute with the sanitizers); the build must end quickly and name only existing vertices. The time
// shows in the sanitizer run of the suite, not in an assertion here.
TEST(MeshBuild, OffsetSliverCutIntoThousandsOfTilesBuilds) {
    const Array<Point2> outline = points({{40, 0},
                                          {0, 40},
                                          {1, 40},
                                          {40, 0},
                                          {40, 0},
                                          {0, 40},
                                          {0, 40},
                                          {0, 0},
                                          {63, 0},
                                          {50, 5},
                                          {1, 5},
                                          {0, 1},
                                          {40, 0}});
    Array<Point2> normals(0, 20);
    computeLoopNormals(outline, normals);
    PolyMesh2 outlines;
    std::vector<int32_t> ids;
    for (int32_t k = 0; k < outline.count(); ++k) {
        ids.push_back(outlines.addVertex(outline[k]));
        outlines.addNormal(normals[k]);
    }
    outlines.addPolygon(0, 0, outline.count(), ids.data(), 0, nullptr, outline.count(), ids.data());

    PolyShape2 face;
    ASSERT_EQ(addFaceLoops(outlines, face), 1);
    ASSERT_EQ(finishFaceLoops(face, 1, 30, 0.1), 0);
    PolylineStyle style;
    style.v.partMask = 15;
    style.v.mitreMethod = 1;
    style.v.depth = 20;
    style.v.frontFaceOffset = 1;
    style.v.spikeAngle = 30;
    addPolyline(style.perim, {{0, 0}, {10, 50}, {-5, 100}});
    addPolyline(style.hole, {{0, 0}, {10, 50}, {-5, 100}});
    BuildSettings how;
    how.meshingOn = true;
    how.tile = Point2(8, 8);
    how.edgeMeshing = 2;
    PolyMesh caps, mesh;
    DiagnosticsCapture capture;
    const int32_t built = buildCapsAndSides(face, true, style, how, caps, mesh);
    ASSERT_EQ(built, 0);
    EXPECT_GT(caps.polygonCount(), 1000);
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        for (int32_t k = 0; k < p.count(); ++k) {
            ASSERT_GE(p.vertexList()[k], 0) << i;
            ASSERT_LT(p.vertexList()[k], mesh.vertexCount()) << i;
        }
    }
}

} // namespace
} // namespace qx
