// The FACT writer and reader over one group of 100,000 distinct corners: the corner table, the extended-number
// matrices and the element walk are what the time goes to.
#include "modelio/FactFile.h"
#include "scene/doc/SceneX.h"
#include "scene/object/ObjectP.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Both benchmarks build the same object of unconnected triangles in memory and time one direction
// each. Writing goes to the same path on every pass; reading first writes the file outside the
// timed loop, then loads it into a fresh scene per pass. Each removes its file when done.
constexpr int32_t kTriangles = 33334; // 100,002 distinct corners

std::string benchPath() {
    return (std::filesystem::temp_directory_path() / ("fact-bench-" + std::to_string(getpid()) + ".fac")).string();
}

qx::ObjectP* makeObject(qx::SceneX& scene) {
    auto* o = new qx::ObjectP(&scene, "bench");
    for (int32_t t = 0; t < kTriangles; ++t) {
        int32_t v[3];
        // Triangle 5 gets (5,0,0), (5,1,0) and (5,2,1): t separates the triangles and k the
        // corners, so no two positions coincide. The 1 in z keeps the three corners off a single
        // line.
        for (int32_t k = 0; k < 3; ++k) v[k] = o->mesh().addVertex(qx::Vector3(t, k, k == 2 ? 1 : 0));
        o->mesh().addPolygon(qx::kPolygonFace, 0, 3, v, 0, nullptr, 0, nullptr);
    }
    return o;
}

void BM_FactWrite(benchmark::State& state) {
    qx::SceneX scene;
    qx::ObjectP* o = makeObject(scene);
    const std::string path = benchPath();
    qx::PtrArrayOf<qx::MappedObject> list;
    list.push(o);
    for (auto _ : state) benchmark::DoNotOptimize(qx::write_fact(path.c_str(), list, true));
    std::filesystem::remove(path);
}
BENCHMARK(BM_FactWrite)->Unit(benchmark::kMillisecond);

void BM_FactRead(benchmark::State& state) {
    qx::SceneX scene;
    qx::ObjectP* o = makeObject(scene);
    const std::string path = benchPath();
    qx::PtrArrayOf<qx::MappedObject> list;
    list.push(o);
    // After an error is set the loop below runs no passes, and control still reaches the removal.
    if (qx::write_fact(path.c_str(), list, true) != 0) state.SkipWithError("write failed");
    for (auto _ : state) {
        qx::SceneX into;
        qx::PtrArrayOf<qx::ObjectP> made;
        benchmark::DoNotOptimize(qx::read_fact(path.c_str(), into.rootGroup(), made).ok());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_FactRead)->Unit(benchmark::kMillisecond);

} // namespace
