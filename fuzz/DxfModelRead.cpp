// Fuzz target: whatever DXF text the model import meets, it ends, and every object it makes holds faces of at least
// three corners over vertices its own mesh holds.
#include "modelio/DxfModelFile.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/object/ObjectP.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::DiagnosticsCapture quiet;
    qx::SceneX scene;
    qx::PtrArrayOf<qx::ObjectP> created;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const qx::ReadError r = qx::readDxfText(text, "fuzz.dxf", scene.rootGroup(), created);
    // A refused text makes nothing, and says why.
    if (!r.ok() && (created.count() != 0 || r.reason().empty())) std::abort();
    for (int32_t i = 0; i < created.count(); ++i) {
        const qx::PolyMesh& mesh = created.at(i)->mesh();
        if (mesh.polygonCount() == 0) std::abort();
        for (int32_t p = 0; p < mesh.polygonCount(); ++p) {
            const qx::PolyMesh::Polygon& poly = mesh.polygon(p);
            if (poly.count() < 3) std::abort();
            for (int32_t k = 0; k < poly.count(); ++k)
                if (poly.vertexList()[k] < 0 || poly.vertexList()[k] >= mesh.vertexCount()) std::abort();
        }
    }
    return 0;
}
