// Caps: the flat front and back faces of an extruded object, the area inside its face loops at z = 0 facing +z and
// at z = -depth facing -z, cut into convex pieces of at most 256 sides.
//
//   CapParts parts{partMask, frontSlot, backSlot};
//   addCaps(weldedLoops, depth, parts, capMesh);   // the loop set is not consumed
#pragma once

#include "scene/mesh/PolyMesh.h"
#include "shapes/loops/PolyShape2.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace qx {

struct CapParts {
    int32_t partMask = 15; // bit 1 front, bit 2 back
    int32_t frontSection = 0;
    int32_t backSection = 0;
};

// Appends one front vertex per vertex of the loop set (texture coordinates spread over the set's box), a mirrored
// back block when depth > 0, and the convex pieces as polygons whose vertex, normal and texture lists are equal.
void addCaps(const PolyShape2& loops, double depth, const CapParts& parts, PolyMesh& capMesh);

// The edges of a rim, each once between its smaller and larger corner number, with the times it runs up less those
// it runs down: a loop's steps added one way and the rims of the faces over it the other, a cap that closes the loops
// leaves every edge at nothing.
class RimTally {
public:
    void add(int32_t a, int32_t b, int32_t way) {
        if (a == b) return;
        const auto lo = static_cast<uint64_t>(a < b ? a : b), hi = static_cast<uint64_t>(a < b ? b : a);
        runs_.emplace_back(lo << 32 | hi, a < b ? way : -way);
    }
    bool balanced();

private:
    std::vector<std::pair<uint64_t, int32_t>> runs_;
};

} // namespace qx
