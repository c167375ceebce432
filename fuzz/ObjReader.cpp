// Fuzz target: the OBJ reader, strict (profile imports) and lenient (the model import), must take or refuse any text
// without reading or writing out of bounds, and must never hand the mesh an index of an element it does not hold.
#include "scene/mesh/ObjReader.h"
#include "scene/core/Diagnostics.h"
#include "scene/mesh/PolyMesh.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::DiagnosticsCapture quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (qx::ObjStrictness strictness : {qx::ObjStrictness::kStrict, qx::ObjStrictness::kLenient}) {
        qx::ObjReadOptions options;
        options.strictness = strictness;
        qx::PolyMesh mesh;
        // any outcome will do: the target looks for faults, not results
        const qx::ReadError e = qx::parseObj(mesh, text, options);
        // A lenient read never fails, and a strict failure always says where.
        if (strictness == qx::ObjStrictness::kLenient ? !e.ok() : !e.ok() && e.reason().empty()) std::abort();
        for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
            const qx::PolyMesh::Polygon& p = mesh.polygon(i);
            for (int32_t k = 0; k < p.count(); ++k) {
                if (p.vertexList()[k] < 0 || p.vertexList()[k] >= mesh.vertexCount()) std::abort();
                if (p.uvList() && (p.uvList()[k] < 0 || p.uvList()[k] >= mesh.uvCount())) std::abort();
                if (p.normalList() && (p.normalList()[k] < 0 || p.normalList()[k] >= mesh.normalCount())) std::abort();
            }
        }
        mesh.computeNormals(30.0);
    }
    return 0;
}
