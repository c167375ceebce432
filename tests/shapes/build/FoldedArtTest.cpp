// Artwork outlines painted twice over or folding back on themselves, bevelled with edges that close the solid: the
// overlap resolution leaves loops the sweep and the caps meet edge for edge. Reductions of paths from a real
// Illustrator file.
#include "shapes/build/FaceLoops.h"
#include "shapes/build/MeshBuild.h"
#include "shapes/loops/OutlineNormals.h"
#include "tests/shapes/build/BuildFixtures.h"
#include "tests/shapes/build/SolidCheck.h"
#include "tests/shapes/loops/LoopFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

// The closing edges: straight sides, a bevel of 10 % and one of 5 % of the depth.
constexpr int32_t kEdges = 3;
void addEdge(InputProfile2& p, int32_t edge) {
    if (edge == 0) test::addPolyline(p, {{0, 0}, {0, 100}});
    if (edge == 1) test::addPolyline(p, {{0, 0}, {10, 10}, {10, 90}, {0, 100}});
    if (edge == 2) test::addPolyline(p, {{0, 0}, {5, 5}, {5, 95}, {0, 100}});
}

// Builds the one filled path (its points in order, closed) with the edge profile, depth 10.
test::SolidReport bevelPath(const std::vector<Point2>& path, int32_t edge, int32_t mitre) {
    PolyMesh2 outlines;
    Array<Point2> pts(0, 10), n(0, 10);
    for (const Point2& p : path) pts.append(p);
    computeLoopNormals(pts, n);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < pts.count(); ++i) {
        ids.push_back(outlines.addVertex(pts[i]));
        outlines.addNormal(n[i]);
    }
    outlines.addPolygon(0, 0, pts.count(), ids.data(), 0, nullptr, pts.count(), ids.data());
    PolyShape2 face;
    test::SolidReport none;
    if (addFaceLoops(outlines, face) <= 0) return none;
    if (finishFaceLoops(face, 0, 0, 0.1) != 0) return none;
    test::PolylineStyle style;
    style.v.depth = 10;
    style.v.mitreMethod = mitre;
    addEdge(style.perim, edge);
    addEdge(style.hole, edge);
    PolyMesh caps, mesh;
    int32_t r = -1;
    looptest::diagnosticsOf([&] { r = buildCapsAndSides(face, true, style, BuildSettings{}, caps, mesh); });
    if (r != 0) return none;
    return test::checkSolid(mesh);
}

void expectClosedWithEveryEdge(const std::vector<Point2>& path) {
    for (int32_t e = 0; e < kEdges; ++e)
        for (int32_t mitre : {0, 1}) {
            const test::SolidReport r = bevelPath(path, e, mitre);
            EXPECT_TRUE(r.clean()) << "edge " << e << " mitre " << mitre << ": " << r.describe();
        }
}

TEST(FoldedArt, APathFoldingBackOnItselfCloses) {
    // The fold leaves a sliver hole beside the main loop, narrower than the bevel: its rings collapse instead of
    // turning inside out.
    expectClosedWithEveryEdge(
        {{400.4, 171.4}, {402.3, 172}, {393.3, 174.5}, {402.9, 165.6}, {401.1, 172}, {401.7, 172}, {400.4, 171.4}});
}

// The face loop is one simple loop whose zigzag corners stand inside the caps' first fan triangle, two of them on one
// line parallel to the fan's last edge: the diagonal must go to the corner farthest from the triangle's far side, or
// it crosses the zigzag and the cap pieces overlap. The bevels collapse the zigzag onto one point beyond its
// neighbour's wall, which joins it so the wall does not twist.
TEST(FoldedArt, APathPaintedTwiceOverCloses) {
    expectClosedWithEveryEdge(
        {{1.7, 496.8}, {85.8, 362.2}, {26.4, 404.2}, {27.4, 404.9}, {27.4, 405.4}, {25.5, 405.1}, {1.7, 486.6}});
}

} // namespace
} // namespace qx
