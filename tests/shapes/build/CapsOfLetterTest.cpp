#include "shapes/build/Caps.h"
#include "shapes/build/FaceLoops.h"
#include "shapes/loops/OutlineOffset.h"

#include "tests/shapes/build/BuildFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

using namespace test;

// The outline of a sans-serif "H" as flattening gives it: one loop, every corner standing twice so that each side of
// it keeps its own normal.
Array<Point2> letterH(bool reversed) {
    Array<Point2> p = points({{-16.39, 43},
                              {-10.57, 43},
                              {-10.57, 25.37},
                              {10.57, 25.37},
                              {10.57, 43},
                              {16.39, 43},
                              {16.39, 0},
                              {10.57, 0},
                              {10.57, 20.48},
                              {-10.57, 20.48},
                              {-10.57, 0},
                              {-16.39, 0}});
    Array<Point2> r(0, 24);
    for (int32_t i = 0; i < p.count(); ++i) {
        const Point2& c = p[reversed ? p.count() - 1 - i : i];
        r.append(c);
        r.append(c);
    }
    return r;
}

TEST(CapsOfLetter, CapOfAnHCoversItsWholeArea) {
    const double area = 2 * 5.82 * 43 + 21.14 * 4.89;
    for (bool reversed : {false, true}) {
        PolyMesh2 outline;
        const Array<Point2> p = letterH(reversed);
        Array<Point2> n(0, 12);
        closedOutlineNormals(p, n);
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < p.count(); ++i) {
            ids.push_back(outline.addVertex(p[i]));
            outline.addNormal(n[i]);
        }
        outline.addPolygon(0, 0, p.count(), ids.data(), 0, nullptr, p.count(), ids.data());
        PolyShape2 shape;
        ASSERT_EQ(addFaceLoops(outline, shape), 1);
        ASSERT_EQ(finishFaceLoops(shape, 0, 0, 0.1), 0);
        PolylineStyle style;
        straightProfile(style.perim);
        style.v.depth = 20;
        const BuildSettings how;
        PolyMesh cap, mesh;
        ASSERT_EQ(buildCapsAndSides(shape, true, style, how, cap, mesh), 0);
        EXPECT_NEAR(capArea(cap, 0), area, 1e-6 * area) << "reversed " << reversed;
        EXPECT_NEAR(capArea(cap, -20), -area, 1e-6 * area) << "reversed " << reversed;
        EXPECT_TRUE(closedByPositions(mesh)) << "reversed " << reversed;
    }
}

} // namespace
} // namespace qx
