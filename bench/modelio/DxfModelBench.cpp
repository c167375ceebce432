// DXF model figures: importing a file of about 100,000 faces written by our own writer (a 224 x 224 grid, split),
// where the weld of the four corners every face brings dominates, and the two welds side by side on the same faces:
// the spatial hash of the importer and the mesh kernel's sweep along x.
#include "modelio/DxfModelFile.h"
#include "modelio/MeshWeld.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/object/ObjectP.h"
#include "shapes/mesh/MeshConversions.h"

#include "bench/common/GridMesh.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t kGrid = 224; // 2 x 224 x 224 = 100,352 faces

std::string benchPath(const char* name) {
    return std::string("/tmp/qx-bench-") + std::to_string(getpid()) + "-" + name;
}

const std::string& modelFile() {
    static std::string path = [] {
        std::string p = benchPath("grid.dxf");
        qx::SceneX scene;
        auto* o = new qx::ObjectP(&scene, "Grid");
        qx::bench::gridMesh(o->mesh(), kGrid);
        qx::PtrArrayOf<qx::MappedObject> list;
        list.push(o);
        qx::DiagnosticsCapture quiet;
        if (qx::write_dxf(p.c_str(), list, false, 1, "\r\n") != 0) std::fprintf(stderr, "cannot write %s\n", p.c_str());
        std::atexit([] { std::remove(benchPath("grid.dxf").c_str()); });
        return p;
    }();
    return path;
}

// The faces as the importer holds them before the weld: four fresh corners each.
void separateFaces(qx::PolyMesh& out) {
    qx::PolyMesh grid;
    qx::bench::gridMesh(grid, kGrid);
    for (int32_t i = 0; i < grid.polygonCount(); ++i) {
        const qx::PolyMesh::Polygon& p = grid.polygon(i);
        int32_t v[4];
        for (int32_t k = 0; k < 4; ++k)
            v[k] = out.addVertex(grid.getVertex(p.vertexList()[k < p.count() ? k : p.count() - 1]));
        out.addPolygon(qx::kPolygonFace, 0, 4, v, 0, nullptr, 0, nullptr);
    }
}

void BM_DxfImport(benchmark::State& state) {
    const std::string& path = modelFile();
    struct stat s;
    const int64_t bytes = stat(path.c_str(), &s) == 0 ? static_cast<int64_t>(s.st_size) : 0;
    qx::DiagnosticsCapture quiet;
    for (auto _ : state) {
        qx::SceneX scene;
        qx::PtrArrayOf<qx::ObjectP> created;
        if (!qx::read_dxf(path.c_str(), scene.rootGroup(), created).ok() || created.count() != 1)
            state.SkipWithError("import failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WeldHashed(benchmark::State& state) {
    qx::PolyMesh faces;
    separateFaces(faces);
    for (auto _ : state) {
        qx::PolyMesh welded;
        qx::weldMeshHashed(faces, welded, 0.001);
        benchmark::DoNotOptimize(welded.vertexCount());
    }
    state.SetItemsProcessed(state.iterations() * faces.vertexCount());
}
BENCHMARK(BM_WeldHashed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WeldSweep(benchmark::State& state) {
    qx::PolyMesh faces;
    separateFaces(faces);
    for (auto _ : state) {
        qx::PolyMesh welded;
        qx::weldMesh(faces, welded, 0.001);
        benchmark::DoNotOptimize(welded.vertexCount());
    }
    state.SetItemsProcessed(state.iterations() * faces.vertexCount());
}
BENCHMARK(BM_WeldSweep)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
