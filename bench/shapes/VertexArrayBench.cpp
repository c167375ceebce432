// Vertex-array figures: the OpenGL drawing converts an object's mesh whenever it changed, whole or cut into grid
// cells, so these costs come on top of a rebuild while the user edits. Corners per second, and the records kept
// after sharing, for a smooth grid (every corner shared by six triangles).
#include "scene/mesh/PolyMesh.h"
#include "shapes/mesh/VertexArrayMesh.h"

#include "bench/common/GridMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using qx::bench::gridMesh;

void BM_BuildVertexMesh(benchmark::State& state) {
    qx::PolyMesh mesh;
    gridMesh(mesh, static_cast<int32_t>(state.range(0)));
    qx::VertexArrayMesh out;
    for (auto _ : state) {
        qx::buildVertexMesh(out, mesh);
        benchmark::DoNotOptimize(out.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * mesh.polygonCount() * 3);
    state.counters["records"] = out.vertices.count();
}
BENCHMARK(BM_BuildVertexMesh)->Arg(64)->Arg(256);

void BM_BuildSlicedVertexMesh(benchmark::State& state) {
    qx::PolyMesh mesh;
    gridMesh(mesh, static_cast<int32_t>(state.range(0)));
    qx::VertexArrayMesh out;
    const qx::Vector3 cell(4, 4, 0), origin(0, 0, 0);
    for (auto _ : state) {
        qx::buildSlicedVertexMesh(out, mesh, cell, origin);
        benchmark::DoNotOptimize(out.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * mesh.polygonCount() * 3);
    state.counters["records"] = out.vertices.count();
}
BENCHMARK(BM_BuildSlicedVertexMesh)->Arg(64)->Arg(256);

} // namespace
