// Mesh block and OBJ text figures: writing and reading the scene-text mesh block of an imported object (the main
// cost of saving and opening a project that holds a large model), and the OBJ text of the same mesh, in bytes per
// second so they can be set beside other OBJ readers.
#include "scene/mesh/ObjFaceReader.h"
#include "scene/mesh/ObjFile.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/object/GeometryCmd.h"
#include "tests/scene/io/MemorySceneStream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

// A grid of n x n quadrilaterals split into triangles, with a texture vertex and a normal per vertex.
void gridMesh(qx::PolyMesh& mesh, int32_t n) {
    for (int32_t y = 0; y <= n; ++y)
        for (int32_t x = 0; x <= n; ++x) {
            mesh.addVertex(qx::Vector3(x, y, std::sin(x * 0.3) * std::cos(y * 0.2)));
            mesh.addUV(qx::Vector3(double(x) / n, double(y) / n, 0));
            mesh.addNormal(qx::Vector3(0, 0, 1));
        }
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            int32_t a = y * (n + 1) + x;
            int32_t t1[] = {a, a + 1, a + n + 2}, t2[] = {a, a + n + 2, a + n + 1};
            mesh.addPolygon(qx::kPolygonFace, 0, 3, t1, 3, t1, 3, t1);
            mesh.addPolygon(qx::kPolygonFace, 0, 3, t2, 3, t2, 3, t2);
        }
}

std::string blockText(qx::PolyMesh& mesh) {
    qx::GeometryCmd block(&mesh);
    qx::test::MemorySceneStream out(nullptr);
    out.pop();
    block.writeObject(out);
    return out.out;
}

void BM_MeshBlockWrite(benchmark::State& state) {
    qx::PolyMesh mesh;
    gridMesh(mesh, static_cast<int32_t>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) bytes += blockText(mesh).size();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MeshBlockWrite)->Arg(64)->Arg(316);

void BM_MeshBlockRead(benchmark::State& state) {
    qx::PolyMesh mesh;
    gridMesh(mesh, static_cast<int32_t>(state.range(0)));
    std::string text = blockText(mesh);
    text = text.substr(text.find('\n') + 1);
    for (auto _ : state) {
        qx::PolyMesh back;
        qx::GeometryCmd block(&back);
        qx::test::MemorySceneStream in(nullptr, text);
        in.pop();
        in.runCommandLoop(block);
        benchmark::DoNotOptimize(back.polygonCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MeshBlockRead)->Arg(64)->Arg(316);

void BM_ObjTextRead(benchmark::State& state) {
    qx::PolyMesh mesh;
    gridMesh(mesh, static_cast<int32_t>(state.range(0)));
    const std::string text = qx::formatMeshObj(mesh);
    for (auto _ : state) {
        qx::PolyMesh back;
        qx::parseObjFaces(back, text.data(), text.size());
        benchmark::DoNotOptimize(back.polygonCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ObjTextRead)->Arg(64)->Arg(316);

} // namespace
