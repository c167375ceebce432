// Artwork outlines painted twice over or folding back on themselves, bevelled with edges that close the solid: the
// overlap resolution leaves loops the sweep and the caps meet edge for edge. Two reductions of paths from a real
// Illustrator file. Disabled while these solids still come out open, over-shared and, with a bevel, with rings running
// off to huge coordinates: run with --gtest_also_run_disabled_tests to see the reports.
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

// Builds the one filled path (its points in order, closed) with the edge profile, depth 10.
test::SolidReport bevelPath(const std::vector<Point2>& path, std::initializer_list<Point2> edge, int32_t mitre) {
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
    test::addPolyline(style.perim, edge);
    test::addPolyline(style.hole, edge);
    PolyMesh caps, mesh;
    int32_t r = -1;
    looptest::stdoutOf([&] { r = buildCapsAndSides(face, true, style, BuildSettings{}, caps, mesh); });
    if (r != 0) return none;
    return test::checkSolid(mesh);
}

TEST(FoldedArt, DISABLED_ReductionsCloseWithEveryClosingEdge) {
    const std::vector<std::vector<Point2>> paths = {
        {{1.7, 496.8}, {85.8, 362.2}, {26.4, 404.2}, {27.4, 404.9}, {27.4, 405.4}, {25.5, 405.1}, {1.7, 486.6}},
        {{400.4, 171.4}, {402.3, 172}, {393.3, 174.5}, {402.9, 165.6}, {401.1, 172}, {401.7, 172}, {400.4, 171.4}},
    };
    const std::vector<std::initializer_list<Point2>> edges = {
        {{0, 0}, {0, 100}},
        {{0, 0}, {10, 10}, {10, 90}, {0, 100}},
        {{0, 0}, {5, 5}, {5, 95}, {0, 100}},
    };
    for (size_t p = 0; p < paths.size(); ++p)
        for (size_t e = 0; e < edges.size(); ++e)
            for (int32_t mitre : {0, 1}) {
                const test::SolidReport r = bevelPath(paths[p], edges[e], mitre);
                EXPECT_TRUE(r.closed() && r.volume > 0) << "path " << p << " edge " << e << " mitre " << mitre << ": "
                                                         << r.describe();
            }
}

} // namespace
} // namespace qx
