// An independent check that a built mesh is a clean solid, with exact geometric predicates: its faces fanned into
// triangles, corners closer than a weld tolerance taken as one, every edge met by exactly two triangles running
// opposite ways, a positive enclosed volume, and no two triangles that cross, overlap or fold onto each other.
//
//   test::SolidReport r = test::checkSolid(mesh);
//   EXPECT_TRUE(r.clean()) << r.describe();
#pragma once

#include "scene/mesh/PolyMesh.h"

#include <cstdint>
#include <string>

namespace qx::test {

struct SolidReport {
    int64_t triangles = 0;
    int64_t open = 0;         // edges of one triangle
    int64_t overShared = 0;   // edges of more than two
    int64_t flipped = 0;      // edges of two triangles running the same way
    int64_t shells = 0;       // face-connected pieces
    int64_t zeroArea = 0;     // triangles of collinear corners, left out of the intersection test
    int64_t intersecting = 0; // triangle pairs that cross, overlap or fold over (touching counts)
    // Of those, the pairs with no corner on a zero-area triangle (faces that really cross or overlap, not the contact
    // of a cap fanned over a collinear corner): within one solid (a shell, with any shell turned inside out that shares
    // a corner with it: walls pinched off at a point), the walls of one solid crossing; between other shells, separate
    // solids grown into each other.
    int64_t crossingWalls = 0;
    int64_t betweenShells = 0;
    double volume = 0;

    bool closed() const { return open == 0 && overShared == 0 && flipped == 0 && triangles > 0; }
    bool clean() const { return closed() && volume > 0 && intersecting == 0; }
    std::string describe() const;
};

// Polygons of fewer than three corners and polygons that are not faces are left out.
SolidReport checkSolid(const PolyMesh& mesh, double weldTolerance = 1e-6);

// The mesh as OBJ text (v and f lines), for looking at a failure with other tools.
std::string objText(const PolyMesh& mesh);

} // namespace qx::test
