// Fuzz target: whatever OBJ text the reader accepts (in part), the mesh it made must write as OBJ text that reads
// back into the same mesh.
#include "scene/mesh/ObjFaceReader.h"
#include "scene/mesh/ObjFile.h"
#include "scene/mesh/PolyMesh.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::PolyMesh mesh;
    qx::parseObjFaces(mesh, reinterpret_cast<const char*>(data), size);
    std::string text = qx::formatMeshObj(mesh);
    qx::PolyMesh back;
    if (qx::parseObjFaces(back, text.data(), text.size()) != qx::kObjOk) std::abort();
    if (qx::formatMeshObj(back) != text) std::abort();
    return 0;
}
