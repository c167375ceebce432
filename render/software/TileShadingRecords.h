// TileShadingRecords: the shading records of one tile's triangles, each made the first time a pixel of the tile
// names its triangle, in memory a render thread keeps from one tile (and one frame) to the next. A frame thus holds
// records only for the triangles its tiles show, a few tiles' worth at a time, however many it bins.
//
//   TileShadingRecords records;                        // one per render thread, reused
//   records.begin(*tile, materials);                   // materials: the runs of binned triangles' materials
//   const FrameShading& r = records.record(k);         // tile triangle k's record, made on first call
//
// The objects' shading caches must be settled before (MappedObject::prepareShading): records are made on several
// threads at once, each thread with its own TileShadingRecords, and making one only reads the object. A record is
// the same whenever it is made. References stay valid until the next begin.
#pragma once

#include "scene/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class MaterialX;
class VisibilityTile;

// What the tiles read of a triangle's shading record: its corners' positions and normals, and apart from them
// (mapping) its texture coordinates uv[3] only when its material reads them (needs bit 1 or 2), followed by
// tangentU[3] and tangentV[3] only when it reads those (bit 2).
struct FrameShading {
    Vector3 position[3];
    Vector3 normal[3];
    const Vector3* mapping = nullptr;
    MaterialX* material = nullptr;
    int32_t needs = 0;
};

// Binned triangles from screenIndex first on (to the next run's first) have this material. A frame's triangles
// change material only where their object or section does: a list of runs holds far less than one a triangle.
struct MaterialRun {
    int32_t first;
    MaterialX* material;
};

class TileShadingRecords {
public:
    // Records are kept in chunks of this many, which never move while a tile is shaded.
    static constexpr int32_t kChunk = 256;

    TileShadingRecords() = default;
    TileShadingRecords(const TileShadingRecords&) = delete;
    TileShadingRecords& operator=(const TileShadingRecords&) = delete;

    // Forgets the records of the tile before (keeping their memory) and serves tile's triangles, whose materials
    // the runs give (in screenIndex order, the first from 0).
    void begin(const VisibilityTile& tile, const std::vector<MaterialRun>& materials);
    // Tile triangle k's record (0 <= k < the tile's triangle count).
    const FrameShading& record(int32_t k) {
        const int32_t at = slot_[static_cast<size_t>(k)];
        return at >= 0 ? chunks_[static_cast<size_t>(at / kChunk)][at % kChunk].record : make(k);
    }
    // Records made since begin.
    int32_t madeCount() const { return used_; }
    // The memory kept between tiles.
    size_t keptBytes() const;

private:
    struct Made {
        FrameShading record;
        Vector3 mapping[9];
    };
    const FrameShading& make(int32_t k);

    const VisibilityTile* tile_ = nullptr;
    const std::vector<MaterialRun>* materials_ = nullptr;
    std::vector<int32_t> slot_; // tile triangle -> record, -1 before it is made
    std::vector<std::unique_ptr<Made[]>> chunks_;
    int32_t used_ = 0;
};

} // namespace qx
