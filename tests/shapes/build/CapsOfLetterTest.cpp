#include "shapes/build/Caps.h"
#include "shapes/build/FaceLoops.h"
#include "shapes/loops/OutlineOffset.h"

#include "tests/shapes/build/BuildFixtures.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

using namespace test;

// The outline of a sans-serif "H": one loop with long parallel runs and a narrow waist.
Array<Point2> letterH() {
    return points({{-16.39, 43},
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
}

Array<Point2> reversed(const Array<Point2>& p) {
    Array<Point2> r(0, 12);
    for (int32_t i = p.count() - 1; i >= 0; --i) r.append(p[i]);
    return r;
}

// Outlines as flattening gives them: every corner stands twice, so that each side of it keeps its own normal.
PolyMesh2 creasedOutlines(std::initializer_list<Array<Point2>> loops) {
    PolyMesh2 out;
    for (const Array<Point2>& loop : loops) {
        Array<Point2> p(0, 24), n(0, 24);
        for (const Point2& c : loop) {
            p.append(c);
            p.append(c);
        }
        closedOutlineNormals(p, n);
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < p.count(); ++i) {
            ids.push_back(out.addVertex(p[i]));
            out.addNormal(n[i]);
        }
        out.addPolygon(0, 0, p.count(), ids.data(), 0, nullptr, p.count(), ids.data());
    }
    return out;
}

int32_t liveRecords(const PolyShape2& shape) {
    int32_t n = 0;
    for (int32_t r = 0; r < shape.recordCount(); ++r) n += shape.isLive(r) ? 1 : 0;
    return n;
}

// Creased outlines that overlap nothing are capped and swept as they stand; overlapping ones are resolved into their
// union, whose surviving creases stand twice again. Either way the caps cover the area and the mesh is closed.
TEST(CapsOfLetter, CreasedOutlinesGiveFullCapsAndClosedMeshes) {
    struct Case {
        const char* what;
        PolyMesh2 outlines;
        double area;
        int32_t records; // of the finished face loops
    } cases[] = {
        {"H", creasedOutlines({letterH()}), 2 * 5.82 * 43 + 21.14 * 4.89, 24},
        {"H the other way round", creasedOutlines({reversed(letterH())}), 2 * 5.82 * 43 + 21.14 * 4.89, 24},
        // Six square corners stay creased; the two crossings are single corners.
        {"overlapping squares", creasedOutlines({square(0, 0, 2), square(1, 1, 2)}), 7, 14},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        PolyShape2 shape;
        addFaceLoops(c.outlines, shape);
        ASSERT_EQ(finishFaceLoops(shape, 0, 0, 0.1), 0) << c.what;
        EXPECT_EQ(liveRecords(shape), c.records) << c.what;
        PolylineStyle style;
        straightProfile(style.perim);
        style.v.depth = 20;
        PolyMesh cap, mesh;
        ASSERT_EQ(buildCapsAndSides(shape, true, style, BuildSettings(), cap, mesh), 0) << c.what;
        EXPECT_NEAR(capArea(cap, 0), c.area, 1e-6 * c.area) << c.what;
        EXPECT_NEAR(capArea(cap, -20), -c.area, 1e-6 * c.area) << c.what;
        EXPECT_TRUE(closedByPositions(mesh)) << c.what;
    });
}

} // namespace
} // namespace qx
