// Fuzz target: the FACT reader must take any bytes without reading out of bounds or allocating what a size field
// claims, and every object it makes must hold a mesh whose polygons name only vertices and normals it has.
#include "modelio/FactFile.h"
#include "scene/doc/SceneX.h"
#include "scene/object/ObjectP.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::SceneX scene;
    qx::PtrArrayOf<qx::ObjectP> created;
    const int32_t materials = scene.materialCount();
    if (!qx::readFactBytes(data, size, "fuzz.fac", scene.rootGroup(), created).ok()) {
        // A refused file (one cut short) makes nothing at all.
        if (created.count() != 0 || scene.materialCount() != materials) std::abort();
        return 0;
    }
    for (int32_t i = 0; i < created.count(); ++i) {
        const qx::PolyMesh& mesh = created.at(i)->mesh();
        for (int32_t j = 0; j < mesh.polygonCount(); ++j) {
            const qx::PolyMesh::Polygon& p = mesh.polygon(j);
            for (int32_t k = 0; k < p.count(); ++k) {
                if (p.vertexList()[k] < 0 || p.vertexList()[k] >= mesh.vertexCount()) std::abort();
                if (p.normalList() != nullptr && (p.normalList()[k] < 0 || p.normalList()[k] >= mesh.normalCount()))
                    std::abort();
            }
        }
    }
    return 0;
}
