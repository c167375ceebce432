// Mesh and curve figures: vertex normals of a grid mesh by crease angle, and the adaptive flattening of a chain of
// Bezier segments as the profiles' outline caches do it.
#include "scene/mesh/PolyMesh.h"
#include "scene/profile/Curve2.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_ComputeNormalsGrid(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    qx::PolyMesh mesh;
    for (int32_t y = 0; y <= n; ++y)
        for (int32_t x = 0; x <= n; ++x) mesh.addVertex(qx::Vector3(x, y, std::sin(x * 0.3) * std::cos(y * 0.2)));
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            int32_t a = y * (n + 1) + x;
            int32_t quad[] = {a, a + 1, a + n + 2, a + n + 1};
            mesh.addPolygon(qx::kPolygonFace, -1, 4, quad, 0, nullptr, 0, nullptr);
        }
    for (auto _ : state) mesh.computeNormals(30.0);
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_ComputeNormalsGrid)->Arg(32)->Arg(256);

void BM_FlattenBezierChain(benchmark::State& state) {
    qx::CompositeCurve2 chain;
    for (int32_t i = 0; i < 64; ++i) {
        qx::Curve2& s = chain.addSegment();
        s.setType(qx::Curve2::kBezier);
        double x = i * 10;
        s.addPoint(qx::Point2(x, 0));
        s.addPoint(qx::Point2(x + 3, 12));
        s.addPoint(qx::Point2(x + 7, -12));
        s.addPoint(qx::Point2(x + 10, 0));
        s.setFlags(qx::Curve2::kAttachedTail, i < 63 ? 1 : 0);
        s.updateLength();
    }
    const double flatness = 1.0 / static_cast<double>(state.range(0));
    for (auto _ : state) {
        qx::PolyMesh2 out;
        (void)chain.flatten(flatness, 20.0, out); // timed, not checked
        benchmark::DoNotOptimize(out.vertexCount());
    }
}
BENCHMARK(BM_FlattenBezierChain)->Arg(10)->Arg(100);

} // namespace
