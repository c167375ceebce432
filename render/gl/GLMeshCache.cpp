/*
 * Fetches an object's vertex arrays for drawing, creating the cache on first use and refilling it
 * in place once it is stale.
 */
#include "render/gl/GLMeshCache.h"

#include "scene/mesh/PolyMesh.h"

#include <memory>

namespace qx {

Vector3 glSliceCellSize() {
    return Vector3(15, 15, 25);
}

GLMeshCache* updateGLMeshCache(MappedObject& object, const PolyMesh& mesh, uint32_t meshStamp, int32_t gridMode) {
    auto* cache = dynamic_cast<GLMeshCache*>(object.glMeshCache());
    if (cache == nullptr) {
        auto fresh = std::make_unique<GLMeshCache>();
        cache = fresh.get();
        // Ownership passes to the object here; the raw pointer stays usable because the cache
        // itself does not move.
        object.setGLMeshCache(std::move(fresh));
    }
    if (cache->builds > 0 && cache->gridMode == gridMode && cache->stamp >= meshStamp) return cache;
    if (gridMode == GLMeshCache::kCells)
        buildSlicedVertexMesh(cache->mesh, mesh, glSliceCellSize(), Vector3(0, 0, 0));
    else
        buildVertexMesh(cache->mesh, mesh);
    cache->gridMode = gridMode;
    cache->stamp = meshStamp;
    ++cache->builds;
    return cache;
}

} // namespace qx
