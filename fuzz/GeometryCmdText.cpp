// Fuzz target: the lines of a mesh block read into a mesh. Whatever the text, reading must end, no polygon may name
// an element the mesh does not hold, and the mesh must write itself again and read back.
#include "scene/mesh/PolyMesh.h"
#include "scene/object/GeometryCmd.h"

#include "tests/scene/io/MemorySceneStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void checkIndices(const qx::PolyMesh& mesh) {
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
    qx::PolyMesh mesh;
    qx::GeometryCmd block(&mesh);
    qx::test::MemorySceneStream in(nullptr, std::string(reinterpret_cast<const char*>(data), size));
    in.pop();
    for (int32_t commands = 0; in.canRead() && commands < 10000; ++commands)
        if (in.runCommandLoop(block) != 0) break;
    checkIndices(mesh);

    qx::test::MemorySceneStream out(nullptr);
    out.pop();
    if (block.writeObject(out) != 0) std::abort();
    qx::PolyMesh back;
    qx::GeometryCmd again(&back);
    qx::test::MemorySceneStream reread(nullptr, out.out.substr(out.out.find('\n') + 1));
    reread.pop();
    if (reread.runCommandLoop(again) != 0) std::abort();
    if (back.polygonCount() != mesh.polygonCount()) std::abort();
    checkIndices(back);
    return 0;
}
