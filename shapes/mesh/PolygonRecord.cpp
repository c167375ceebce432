#include "shapes/mesh/PolygonRecord.h"

namespace qx {

void PolygonRecord::read(const MeshSink& mesh, int32_t i) {
    int32_t nV = 0, nUV = 0, nN = 0;
    kind = -1;
    section = -1;
    // The counts first, with no buffers, then the lists into buffers of exactly that size.
    mesh.getPolygon(i, &kind, &section, &nV, nullptr, &nUV, nullptr, &nN, nullptr);
    vertices.assign(static_cast<size_t>(nV > 0 ? nV : 0), 0);
    uvs.assign(static_cast<size_t>(nUV > 0 ? nUV : 0), -1);
    normals.assign(static_cast<size_t>(nN > 0 ? nN : 0), -1);
    if (vertices.empty() && uvs.empty() && normals.empty()) return;
    mesh.getPolygon(i, nullptr, nullptr, &nV, vertices.data(), &nUV, uvs.data(), &nN, normals.data());
}

} // namespace qx
