// PolygonRecord: one polygon read out of a MeshSink into buffers sized from the polygon itself, so no source
// polygon is ever too long for its reader. The counts are asked for first with null buffers, which every sink
// answers without copying.
//
//   PolygonRecord p;
//   p.read(mesh, i);    // kind, section and the three lists; a list the polygon lacks is empty
#pragma once

#include "scene/mesh/MeshSink.h"

#include <cstdint>
#include <vector>

namespace qx {

struct PolygonRecord {
    int32_t kind = -1;
    int32_t section = -1;
    std::vector<int32_t> vertices;
    std::vector<int32_t> uvs;
    std::vector<int32_t> normals;

    void read(const MeshSink& mesh, int32_t i);
    int32_t count() const { return static_cast<int32_t>(vertices.size()); }
    int32_t uvCount() const { return static_cast<int32_t>(uvs.size()); }
    int32_t normalCount() const { return static_cast<int32_t>(normals.size()); }
};

} // namespace qx
