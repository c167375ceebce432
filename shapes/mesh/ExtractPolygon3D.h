// extractPolygon3D: copies a mesh into an empty MeshSink with every polygon that is not strictly convex replaced by
// convex faces of at most 256 corners, cut in the polygon's own plane by the 2D loop kernel. The pieces keep the
// source's vertex, texture and normal indices (no new elements arise); degenerate polygons, lines and points are
// dropped, and every polygon written is a face with its source section.
//
//   PolyMesh convex;
//   extractPolygon3D(concave, convex);
#pragma once

#include "scene/mesh/MeshSink.h"

#include <cstdint>

namespace qx {

void extractPolygon3D(const MeshSink& src, MeshSink& dst);

} // namespace qx
