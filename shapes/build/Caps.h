// Caps: the flat front and back faces of an extruded object, the area inside its face loops at z = 0 facing +z and
// at z = -depth facing -z, cut into convex pieces of at most 256 sides.
//
//   CapParts parts{partMask, frontSlot, backSlot};
//   addCaps(weldedLoops, depth, parts, capMesh);   // the loop set is not consumed
#pragma once

#include "scene/mesh/PolyMesh.h"
#include "shapes/loops/PolyShape2.h"

#include <cstdint>

namespace qx {

struct CapParts {
    int32_t partMask = 15; // bit 1 front, bit 2 back
    int32_t frontSection = 0;
    int32_t backSection = 0;
};

// Appends one front vertex per vertex of the loop set (texture coordinates spread over the set's box), a mirrored
// back block when depth > 0, and the convex pieces as polygons whose vertex, normal and texture lists are equal.
void addCaps(const PolyShape2& loops, double depth, const CapParts& parts, PolyMesh& capMesh);

} // namespace qx
