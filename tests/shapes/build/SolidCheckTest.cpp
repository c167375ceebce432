#include "tests/shapes/build/SolidCheck.h"

#include "scene/math/Vector3.h"

#include <gtest/gtest.h>

#include <utility>

namespace qx {
namespace {

// A tetrahedron's four faces, each turned to face out of it (or into it, turned inside out); corners given twice are
// added twice, and the check's weld makes them one.
void addTetrahedron(PolyMesh& mesh, const Vector3 (&corners)[4], bool insideOut = false) {
    const int32_t faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    const Vector3 ab = corners[1] - corners[0], ac = corners[2] - corners[0], ad = corners[3] - corners[0];
    const double volume = ab.x * (ac.y * ad.z - ac.z * ad.y) - ab.y * (ac.x * ad.z - ac.z * ad.x) +
                          ab.z * (ac.x * ad.y - ac.y * ad.x);
    for (const auto& f : faces) {
        int32_t v[3] = {mesh.addVertex(corners[f[0]]), mesh.addVertex(corners[f[1]]), mesh.addVertex(corners[f[2]])};
        if ((volume > 0) != insideOut) std::swap(v[1], v[2]);
        mesh.addPolygon(kPolygonFace, -1, 3, v, 0, nullptr, 0, nullptr);
    }
}

// A loop's walls pinched off from their solid at a corner come out as a shell of their own, turned inside out: where
// they run through the rest, the solid crosses itself. Separate solids that share a corner (outlines meeting at their
// corners), grown into each other, are two solids, as they are apart.
TEST(SolidCheck, InsideOutShellsSharingACornerAreTheSolidsOwn) {
    const Vector3 through[4] = {{0, 0, 0}, {3, 3, 1}, {1, 3, 3}, {3, 1, 3}};
    const Vector3 apart[4] = {{0.01, 0.01, 0.01}, {3, 3, 1}, {1, 3, 3}, {3, 1, 3}};
    const Vector3 outside[4] = {{0, 0, 0}, {-3, -3, -1}, {-1, -3, -3}, {-3, -1, -3}};
    struct Case {
        const char* what;
        const Vector3 (&b)[4]; // the second tetrahedron, beside the first at the origin
        bool insideOut;
        bool within, between;
    };
    const Case cases[] = {
        {"inside out, pinched, through the other", through, true, true, false},
        {"inside out, apart, through the other", apart, true, false, true},
        {"pinched, through the other", through, false, false, true},
        {"inside out, pinched, outside the other", outside, true, false, false},
    };
    for (const Case& c : cases) {
        PolyMesh mesh;
        addTetrahedron(mesh, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}});
        addTetrahedron(mesh, c.b, c.insideOut);
        const test::SolidReport r = test::checkSolid(mesh);
        EXPECT_TRUE(r.closed()) << c.what << ": " << r.describe();
        EXPECT_EQ(r.shells, 2) << c.what;
        EXPECT_EQ(r.crossingWalls > 0, c.within) << c.what << ": " << r.describe();
        EXPECT_EQ(r.betweenShells > 0, c.between) << c.what << ": " << r.describe();
    }
}

} // namespace
} // namespace qx
