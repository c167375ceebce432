// Fuzz target: the LightWave reader must take any bytes without reading out of bounds, and every object it makes
// must hold a mesh whose polygons name only vertices it has.
#include "modelio/LightWaveFile.h"
#include "scene/doc/SceneX.h"
#include "scene/object/ObjectP.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::SceneX scene;
    qx::PtrArrayOf<qx::ObjectP> created;
    const int32_t materials = scene.materialCount();
    if (!qx::readLwoBytes(data, size, "fuzz.lwo", scene.rootGroup(), created, 20.0f).ok()) {
        // A refused file (one cut short) makes nothing at all.
        if (created.count() != 0 || scene.materialCount() != materials) std::abort();
        return 0;
    }
    for (int32_t i = 0; i < created.count(); ++i) {
        const qx::PolyMesh& mesh = created.at(i)->mesh();
        for (int32_t j = 0; j < mesh.polygonCount(); ++j) {
            const qx::PolyMesh::Polygon& p = mesh.polygon(j);
            for (int32_t k = 0; k < p.count(); ++k)
                if (p.vertexList()[k] < 0 || p.vertexList()[k] >= mesh.vertexCount()) std::abort();
        }
    }
    return 0;
}
