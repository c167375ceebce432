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

// The walls of a prism of 400 sides 120 across, as deep as the argument, cut into the drawing's cells for a point
// light: an ordinary depth, and a damaged one that the cut bounds to a number of cells along the depth.
void BM_SliceDeepWalls(benchmark::State& state) {
    qx::PolyMesh mesh;
    const int32_t sides = 400;
    const double depth = static_cast<double>(state.range(0));
    for (int32_t i = 0; i < sides; ++i) {
        const double a = 2 * M_PI * i / sides;
        mesh.addVertex(qx::Vector3(60 * std::cos(a), 60 * std::sin(a), 0));
        mesh.addVertex(qx::Vector3(60 * std::cos(a), 60 * std::sin(a), -depth));
    }
    for (int32_t i = 0; i < sides; ++i) {
        const int32_t j = (i + 1) % sides;
        int32_t quad[4] = {2 * i, 2 * j, 2 * j + 1, 2 * i + 1};
        mesh.addPolygon(qx::kPolygonFace, 1, 4, quad, 0, nullptr, 0, nullptr);
    }
    qx::VertexArrayMesh out;
    const qx::Vector3 cell(15, 15, 25), origin(0, 0, 0);
    for (auto _ : state) {
        qx::buildSlicedVertexMesh(out, mesh, cell, origin);
        benchmark::DoNotOptimize(out.vertices.data());
    }
    state.counters["records"] = out.vertices.count();
    state.counters["pieces"] = out.polygons.count();
}
BENCHMARK(BM_SliceDeepWalls)->Arg(20)->Arg(2000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
