// Vertex-array figures: the OpenGL drawing converts an object's mesh whenever it changed, whole or cut into grid
// cells, so these costs come on top of a rebuild while the user edits. Corners per second, and the records kept
// after sharing, for a smooth grid (every corner shared by six triangles).
#include "scene/mesh/PolyMesh.h"
#include "shapes/mesh/VertexArrayMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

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
