// GLMeshCache: an object's vertex arrays as OpenGL draws them (interleaved T2F_N3F_V3F records, indices polygon
// after polygon, one section record per polygon), kept with the object until its mesh or the slicing changes.
//
//   GLMeshCache* cache = updateGLMeshCache(object, mesh, meshStamp, gridMode);   // rebuilt only when stale
//   glInterleavedArrays(GL_T2F_N3F_V3F, 0, cache->mesh.vertices.data());
//
// The object owns the cache (MappedObject::glMeshCache).
#pragma once

#include "scene/member/MappedObject.h"
#include "shapes/mesh/VertexArrayMesh.h"

#include <cstdint>

namespace qx {

class PolyMesh;

struct GLMeshCache : RendererData {
    // 1: polygons whole; 2: cut into cells, so that per-vertex lighting of point and spot lights varies across
    // large faces.
    enum GridMode : int32_t { kNone = 0, kWhole = 1, kCells = 2 };

    VertexArrayMesh mesh;
    int32_t gridMode = kNone;
    uint32_t stamp = 0;
    // Rebuilds counted, so tests see when the cache was kept.
    uint32_t builds = 0;
};

// The cell of the point-light slicing, in scene units.
Vector3 glSliceCellSize();

// The object's cache, rebuilt from mesh when its grid mode differs or its stamp is below meshStamp.
GLMeshCache* updateGLMeshCache(MappedObject& object, const PolyMesh& mesh, uint32_t meshStamp, int32_t gridMode);

} // namespace qx
