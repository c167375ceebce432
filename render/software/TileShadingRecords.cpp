/*
 * Makes shading records on demand for one tile at a time. begin() points at a tile and its
 * material runs and marks its triangles as not yet made; the inline record() then goes to make()
 * the first time a triangle is named and finds the finished record through slot_ afterwards. Both
 * arguments of begin() are kept by address, so they must stay alive and unchanged until the next
 * begin().
 */
#include "render/software/TileShadingRecords.h"

#include "render/software/VisibilityTiles.h"
#include "scene/member/MappedObject.h"

#include <algorithm>
#include <iterator>

namespace qx {

void TileShadingRecords::begin(const VisibilityTile& tile, const std::vector<MaterialRun>& materials) {
    tile_ = &tile;
    materials_ = &materials;
    slot_.assign(static_cast<size_t>(std::max(tile.triangleCount(), 0)), -1);
    used_ = 0;
}

const FrameShading& TileShadingRecords::make(int32_t k) {
    const BinnedTriangle t = tile_->triangle(k);
    const TriangleRef& ref = t.ref;
    TriangleShading full{}; // a polygon that fails is left empty
    ShadeRequest request;
    request.polygon = ref.polygon;
    request.fan = ref.fan;
    request.backFacing = ref.facesCamera() ? 0 : 1;
    request.prepared = true;
    // The last run starting at or before the triangle.
    const auto run = std::upper_bound(materials_->begin(), materials_->end(), t.screenIndex,
                                      [](int32_t index, const MaterialRun& r) { return index < r.first; });
    // With runs starting at 0, 40 and 90, screenIndex 57 stops the search at 90 and the step back
    // gives the material of the run at 40.
    request.material = run != materials_->begin() ? std::prev(run)->material : nullptr;
    (void)ref.object->preparePolygon(request, full); // every object answers 0; a failure leaves it empty

    if (static_cast<size_t>(used_ / kChunk) == chunks_.size()) chunks_.push_back(std::make_unique<Made[]>(kChunk));
    Made& made = chunks_[static_cast<size_t>(used_ / kChunk)][used_ % kChunk];
    slot_[static_cast<size_t>(k)] = used_++;
    FrameShading& record = made.record;
    for (int32_t c = 0; c < 3; ++c) {
        record.position[c] = full.position[c];
        record.normal[c] = full.normal[c];
    }
    record.mapping = nullptr;
    record.material = full.material;
    record.needs = full.needs;
    if ((full.needs & 3) != 0) {
        std::copy(full.uv, full.uv + 3, made.mapping);
        if ((full.needs & 2) != 0) {
            std::copy(full.tangentU, full.tangentU + 3, made.mapping + 3);
            std::copy(full.tangentV, full.tangentV + 3, made.mapping + 6);
        }
        // Points into the same Made, whose chunk stays put when chunks_ grows. The tangents behind
        // it are written only for needs bit 2; otherwise they may be another triangle's.
        record.mapping = made.mapping;
    }
    return record;
}

size_t TileShadingRecords::keptBytes() const {
    return chunks_.size() * kChunk * sizeof(Made) + slot_.capacity() * sizeof(int32_t);
}

} // namespace qx
