// Tangent frames: at every texture vertex of a mesh, the directions in which the texture's u (tangent) and v
// (bitangent) grow on the surface, for shading with maps that need a surface frame.
//
//   computeTangents(mesh, tangents, bitangents);   // one of each per texture vertex, unit length or zero
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Vector3.h"
#include "scene/mesh/PolyMesh.h"

#include <cstdint>

namespace qx {

// The gradients of u and v over one triangle, in its plane; -1 for a sliver triangle or a singular system.
int32_t faceTangentFrame(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& t0, const Vector3& t1,
                         const Vector3& t2, Vector3& T, Vector3& B);

// Accumulates the frames of every fan triangle of every non-degenerate polygon at its texture vertices, then
// normalises them.
void computeTangents(const PolyMesh& mesh, Array<Vector3>& tangents, Array<Vector3>& bitangents);

} // namespace qx
