// A weld of coincident vertices through a spatial hash, for the readers whose files repeat every corner of every face
// (a DXF face brings four vertices of its own). Output is laid out as the mesh kernel's weld lays it out: welded
// vertices, then every texture vertex and normal, then every polygon rebuilt as a face whose repeated corners are
// left out.
//
//   PolyMesh welded;
//   weldMeshHashed(faces, welded, 0.001);
//
// Each vertex is looked up in the cells of side `tolerance` around it and joins the first earlier kept vertex no
// farther than the tolerance, so the cost stays linear in the vertex count however the vertices line up (a sweep
// along one axis goes quadratic on a grid whose columns share an x). Faces left with fewer than three corners are
// dropped: they have no area to draw.
#pragma once

#include "scene/mesh/MeshSink.h"

#include <cstdint>

namespace qx {

void weldMeshHashed(const MeshSink& src, MeshSink& dst, double tolerance);

} // namespace qx
