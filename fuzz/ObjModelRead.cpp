// Fuzz target: whatever OBJ text the model import meets, it ends, and every object it makes refers only to vertices,
// texture vertices and normals its own mesh holds.
#include "modelio/ObjModelFile.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/object/ObjectP.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void checkMesh(const qx::PolyMesh& mesh) {
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const qx::PolyMesh::Polygon& p = mesh.polygon(i);
        for (int32_t k = 0; k < p.count(); ++k) {
            if (p.vertexList()[k] < 0 || p.vertexList()[k] >= mesh.vertexCount()) std::abort();
            if (p.uvList() && (p.uvList()[k] < 0 || p.uvList()[k] >= mesh.uvCount())) std::abort();
            if (p.normalList() && (p.normalList()[k] < 0 || p.normalList()[k] >= mesh.normalCount())) std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::DiagnosticsCapture quiet;
    qx::SceneX scene;
    qx::PtrArrayOf<qx::ObjectP> created;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!qx::readObjText(text, "fuzz.obj", scene.rootGroup(), created).ok()) std::abort();
    for (int32_t i = 0; i < created.count(); ++i) {
        qx::ObjectP* object = created.at(i);
        if (object->mesh().polygonCount() == 0 || object->mesh().vertexCount() == 0) std::abort();
        checkMesh(object->mesh());
    }
    return 0;
}
