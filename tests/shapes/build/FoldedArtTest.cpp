// Artwork outlines painted twice over or folding back on themselves, bevelled with edges that close the solid: the
// overlap resolution leaves loops the sweep and the caps meet edge for edge. Reductions of paths from a real
// Illustrator file.
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/build/FaceLoops.h"
#include "shapes/build/MeshBuild.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"
#include "tests/shapes/build/BuildFixtures.h"
#include "tests/shapes/build/SolidCheck.h"
#include "tests/shapes/illustrator/IllustratorTestSupport.h"
#include "tests/shapes/loops/LoopFixtures.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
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
    Array<Point2> pts(0, 10);
    for (const Point2& p : path) pts.append(p);
    test::addOutline(outlines, pts);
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

// A round bevel out to `width` hundredths of the depth, wider than half the depth but no deeper than half the depth at
// each end: two quarter ellipses meeting in the middle of the depth.
void wideRoundBevel(InputProfile2& p, double width) {
    Curve2& s = p.addCurve().addSegment();
    s.setType(Curve2::kLinear);
    for (int32_t k = 0; k <= 8; ++k) {
        const double a = M_PI / 2 * k / 8;
        s.addPoint(Point2(width * std::sin(a), 50 * (1 - std::cos(a))));
    }
    for (int32_t k = 1; k <= 8; ++k) {
        const double a = M_PI / 2 * k / 8;
        s.addPoint(Point2(width * std::cos(a), 50 + 50 * std::sin(a)));
    }
    s.updateLength();
}

// Every path of the artwork taller than `tallest` is bevelled 24 deep, both mitres, with a round bevel of 6 % of its
// height, wider than half the depth: the outward rings of large frames and shapes stay apart from each other and from
// themselves. Answers the number of paths built.
int32_t expectTallPathsClean(const std::string& text, double tallest) {
    registerShapeClasses();
    SceneX scene("scene");
    testing::MemoryRead read(text, &scene);
    EXPECT_TRUE(read.ok);
    constexpr double kDepth = 24;
    auto* flat = new ObjectXStyle(&scene, "flat", ObjectXStyle::kAllParts);
    flat->setDepth(kDepth);
    int32_t built = 0;
    for (size_t i = 0; i < read.reader.profiles().size(); ++i) {
        const AIProfileRecord& record = read.reader.profiles()[i];
        if (record.profile == nullptr) continue;
        const std::string id = std::to_string(i);
        auto* object = new ObjectX(&scene, ("object" + id).c_str());
        object->setFace(record.profile->name());
        object->setStyle("flat");
        double lo = 0, hi = 0;
        {
            DiagnosticsCapture capture;
            const PolyMesh* mesh = object->getMesh(1, nullptr);
            if (mesh == nullptr || mesh->vertexCount() == 0) continue;
            lo = hi = mesh->getVertex(0).y;
            for (int32_t v = 0; v < mesh->vertexCount(); ++v) {
                lo = std::min(lo, mesh->getVertex(v).y);
                hi = std::max(hi, mesh->getVertex(v).y);
            }
        }
        if (hi - lo <= tallest) continue;
        auto* edge = new ProfileI(&scene, ("edge" + id).c_str());
        wideRoundBevel(*edge->sourceCurves(), 0.06 * (hi - lo) / kDepth * 100);
        auto* style = new ObjectXStyle(&scene, ("style" + id).c_str(), ObjectXStyle::kAllParts);
        style->setDepth(kDepth);
        style->setPerimProfile(edge->name());
        object->setStyle(style->name());
        for (int32_t mitre : {0, 1}) {
            style->setMitreMethod(mitre);
            object->setFlags(ObjectX::kRebuildForced);
            DiagnosticsCapture capture;
            const PolyMesh* mesh = object->getMesh(1, nullptr);
            if (mesh == nullptr) {
                ADD_FAILURE() << "path " << i << " builds no mesh";
                continue;
            }
            const test::SolidReport r = test::checkSolid(*mesh);
            EXPECT_TRUE(r.clean()) << "path " << i << " mitre " << mitre << ": " << r.describe();
        }
        ++built;
    }
    return built;
}

// The paths whose bevel of 6 % of their height is wider than half of the depth of 24 (taller than 200).
TEST(FoldedArt, TallPathsWithABevelWiderThanHalfTheDepthBuildClean) {
    const std::string data = QX_TEST_DATA;
    EXPECT_EQ(expectTallPathsClean(test::fileText(data + "/uniconvertor/probe.ai"), 200), 1);
    const std::string golfer = test::fileText(data + "/ghostscript/golfer.eps");
    const size_t body = golfer.find("%%EndProlog");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(expectTallPathsClean("%!PS-Adobe-3.0\n%%EndSetup\n" + golfer.substr(body), 200), 10);
}

} // namespace
} // namespace qx
