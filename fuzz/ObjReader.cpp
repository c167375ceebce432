// Fuzz target: the OBJ face reader behind profile imports must reject any text without reading or writing out of
// bounds, and must never hand the mesh an index of an element it does not hold.
#include "scene/mesh/ObjFaceReader.h"
#include "scene/mesh/PolyMesh.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::PolyMesh mesh;
    // any outcome will do: the target looks for faults, not results
    (void)qx::parseObjFaces(mesh, reinterpret_cast<const char*>(data), size);
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const qx::PolyMesh::Polygon& p = mesh.polygon(i);
        for (int32_t k = 0; k < p.count; ++k)
            if (p.vertexList[k] < 0 || p.vertexList[k] >= mesh.vertexCount()) std::abort();
    }
    mesh.computeNormals(30.0);
    return 0;
}
