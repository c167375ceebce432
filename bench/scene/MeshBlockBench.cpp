// Mesh block and OBJ text figures: writing and reading the scene-text mesh block of an imported object (the main
// cost of saving and opening a project that holds a large model), and the OBJ text of the same mesh, in bytes per
// second so they can be set beside other OBJ readers.
#include "scene/mesh/ObjFile.h"
#include "scene/mesh/ObjReader.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/object/GeometryCmd.h"
#include "tests/scene/io/MemorySceneStream.h"

#include "bench/common/GridMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

using qx::bench::gridMesh;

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
        (void)in.runCommandLoop(block); // timed, not checked
        benchmark::DoNotOptimize(back.polygonCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MeshBlockRead)->Arg(64)->Arg(316);

void BM_ObjTextRead(benchmark::State& state) {
    qx::PolyMesh mesh;
    gridMesh(mesh, static_cast<int32_t>(state.range(0)));
    std::string text;
    (void)qx::formatMeshObj(mesh, text); // timed, not checked
    for (auto _ : state) {
        qx::PolyMesh back;
        (void)qx::parseObj(back, text); // timed, not checked
        benchmark::DoNotOptimize(back.polygonCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ObjTextRead)->Arg(64)->Arg(316);

} // namespace
