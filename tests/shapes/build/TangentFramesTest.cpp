/*
 * Checks faceTangentFrame, which turns a triangle's corners and texture coordinates into the
 * vectors T and B. One test puts the results back into their defining equations, so no expected
 * vectors are written out; the other gives triangles without area and expects a refusal.
 */
#include "shapes/build/TangentFrames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qx {
namespace {

// The frame of a triangle is defined by T . e1 = du1, T . e2 = du2, T . N = 0 (B the same for v): checked on the
// equations themselves, for triangles of every shape the sweep and caps make.
TEST(TangentFrames, FrameSolvesTheTriangleEquations) {
    struct Case {
        const char* what;
        Vector3 p[3], t[3];
    } cases[] = {
        {"cap triangle in z = 0", {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"side wall, u along the outline", {{0, 0, 0}, {0, 0, -20}, {5, 0, -20}}, {{0, 0, 0}, {0, 1, 0}, {0.5, 1, 0}}},
        {"tilted bevel", {{1, 2, 3}, {2.5, 2, 2}, {1, 4, 2.5}}, {{0.1, 0.2, 0}, {0.3, 0.25, 0}, {0.15, 0.6, 0}}},
        {"long thin sliver", {{0, 0, 0}, {1000, 0, 0}, {500, 0.01, 0}}, {{0, 0, 0}, {1, 0, 0}, {0.5, 0.001, 0}}},
        {"huge coordinates",
         {{1e6, 1e6, 0}, {1e6 + 10, 1e6, 5}, {1e6, 1e6 + 10, 0}},
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"mirrored texture", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{1, 0, 0}, {0, 0, 0}, {1, 1, 0}}},
    };
    for (const Case& c : cases) {
        Vector3 T, B;
        ASSERT_EQ(faceTangentFrame(c.p[0], c.p[1], c.p[2], c.t[0], c.t[1], c.t[2], T, B), 0) << c.what;
        const Vector3 e1 = c.p[1] - c.p[0], e2 = c.p[2] - c.p[0], N = e1.cross(e2);
        // Rounding in a product with N grows with the size of N, which is at most |e1| |e2|; the
        // sliver's scale of about 5e5 allows an error of 5e-4.
        const double scale = e1.length() * e2.length();
        auto near = [&](double got, double want, double size) { return std::fabs(got - want) <= 1e-9 * size; };
        // For the mirrored texture u falls from 1 to 0 along an edge of length 2, so T is (-0.5,
        // 0, 0) and T . e1 is -1.
        EXPECT_TRUE(near(T.dot(e1), c.t[1].x - c.t[0].x, 1)) << c.what;
        EXPECT_TRUE(near(T.dot(e2), c.t[2].x - c.t[0].x, 1)) << c.what;
        EXPECT_TRUE(near(T.dot(N), 0, scale)) << c.what;
        EXPECT_TRUE(near(B.dot(e1), c.t[1].y - c.t[0].y, 1)) << c.what;
        EXPECT_TRUE(near(B.dot(e2), c.t[2].y - c.t[0].y, 1)) << c.what;
        EXPECT_TRUE(near(B.dot(N), 0, scale)) << c.what;
    }
}

TEST(TangentFrames, SliverTrianglesHaveNoFrame) {
    Vector3 T, B;
    // The texture coordinates are sound in both calls. The corners lie on one line here and two
    // coincide in the next, so -1 comes from the positions.
    EXPECT_EQ(faceTangentFrame({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, T, B), -1);
    EXPECT_EQ(faceTangentFrame({0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, T, B), -1);
}

} // namespace
} // namespace qx
