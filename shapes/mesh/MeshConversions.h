// Mesh conversions: the reshaping that model readers and writers need between the mesh the scene keeps and the
// form a file format wants. Each reads one MeshSink and writes another, through the interface only.
//
//   copyMesh(src, dst, 2);           // the polygons of section 2, with only the elements they use; section 0 in dst
//   quadrangulateMesh(src, dst, 4);  // fans of at most 4 corners (dst must be empty)
//   expandMeshCorners(src, dst);     // one vertex per distinct (position, uv, normal) corner (dst must be empty)
//   weldMesh(src, dst, 0.001);       // positions within the tolerance merged, every polygon rebuilt as a face
//
// Polygons of any length are read: the index buffers are sized from each polygon's own counts.
#pragma once

#include "scene/mesh/MeshSink.h"

#include <cstdint>

namespace qx {

void copyMesh(const MeshSink& src, MeshSink& dst, int32_t section);
void quadrangulateMesh(const MeshSink& src, MeshSink& dst, int32_t maxSides);
void expandMeshCorners(const MeshSink& src, MeshSink& dst);
void weldMesh(const MeshSink& src, MeshSink& dst, double tolerance);

} // namespace qx
