// Fuzz target: the C4D reader must take any bytes without reading out of bounds or allocating what a count or size
// field claims, and every object it makes must hold a mesh whose polygons name only points it has.
#include "modelio/C4dFile.h"
#include "scene/doc/SceneX.h"
#include "scene/object/ObjectP.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::SceneX scene;
    qx::PtrArrayOf<qx::ObjectP> created;
    (void)qx::readC4dBytes(data, size, "fuzz.c4d", scene.rootGroup(), created);
    for (int32_t i = 0; i < created.count(); ++i) {
        const qx::PolyMesh& mesh = created.at(i)->mesh();
        for (int32_t j = 0; j < mesh.polygonCount(); ++j) {
            const qx::PolyMesh::Polygon& p = mesh.polygon(j);
            for (int32_t k = 0; k < p.count(); ++k) {
                if (p.vertexList()[k] < 0 || p.vertexList()[k] >= mesh.vertexCount()) std::abort();
                if (p.uvList() != nullptr && (p.uvList()[k] < 0 || p.uvList()[k] >= mesh.uvCount())) std::abort();
            }
        }
    }
    return 0;
}
