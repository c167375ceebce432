// Fuzz target: whatever OBJ text the reader accepts (in part), the mesh it made must write as OBJ text that reads
// back into the same mesh.
#include "scene/mesh/ObjFile.h"
#include "scene/mesh/ObjReader.h"
#include "scene/mesh/PolyMesh.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::PolyMesh mesh;
    // any outcome will do: the target looks for faults, not results
    (void)qx::parseObj(mesh, std::string_view(reinterpret_cast<const char*>(data), size));
    // The reader takes finite numbers only, so whatever it took can be written.
    std::string text, again;
    if (qx::formatMeshObj(mesh, text) != 0) std::abort();
    qx::PolyMesh back;
    if (!qx::parseObj(back, text).ok()) std::abort();
    if (qx::formatMeshObj(back, again) != 0 || again != text) std::abort();
    return 0;
}
