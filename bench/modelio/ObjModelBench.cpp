// OBJ model figures: exporting and importing a model of about a million triangles (a 708 x 708 grid, split), in
// bytes of OBJ text per second, beside two other OBJ readers (tinyobjloader and assimp) reading the same file when
// they are installed.
#include "modelio/ObjModelFile.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/object/ObjectP.h"

#include "bench/common/GridMesh.h"

#include <benchmark/benchmark.h>

#if defined(QX_HAVE_TINYOBJ)
#include <tiny_obj_loader.h>
#endif
#if defined(QX_HAVE_ASSIMP)
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The import benchmark and the optional readers share one generated file, made on first request,
// before the timed loop, and kept until the process exits. The export benchmark builds its own
// grid and writes to a separate path that it removes itself. Throughput is worked out from the
// file's size on disk.
constexpr int32_t kGrid = 708; // 2 x 708 x 708 = 1,002,528 triangles

std::string benchPath(const char* name) {
    return std::string("/tmp/qx-bench-") + std::to_string(getpid()) + "-" + name;
}

int64_t fileSize(const std::string& path) {
    struct stat s;
    // A file that can't be examined counts as 0 bytes, which lowers the reported rate without
    // stopping the benchmark.
    return stat(path.c_str(), &s) == 0 ? static_cast<int64_t>(s.st_size) : 0;
}

// The exported grid, written once for all readers.
const std::string& modelFile() {
    // The initializer runs once; later calls return the stored path without writing again.
    static std::string path = [] {
        std::string p = benchPath("grid.obj");
        qx::SceneX scene;
        auto* o = new qx::ObjectP(&scene, "Grid");
        qx::bench::gridMesh(o->mesh(), kGrid);
        qx::PtrArrayOf<qx::MappedObject> list;
        list.push(o);
        qx::DiagnosticsCapture quiet;
        // A failed write is printed but the path is still returned, so skipping is left to each
        // reader's own check.
        if (qx::write_obj(p.c_str(), list, 1, false, "\r\n") != 0) std::fprintf(stderr, "cannot write %s\n", p.c_str());
        // atexit takes a plain function pointer, so the lambda can't capture p and builds the same
        // name again from the process id.
        std::atexit([] { std::remove(benchPath("grid.obj").c_str()); });
        return p;
    }();
    return path;
}

void BM_ObjExport(benchmark::State& state) {
    qx::SceneX scene;
    auto* o = new qx::ObjectP(&scene, "Grid");
    qx::bench::gridMesh(o->mesh(), kGrid);
    const std::string path = benchPath("export.obj");
    qx::DiagnosticsCapture quiet;
    int64_t bytes = 0;
    for (auto _ : state) {
        qx::PtrArrayOf<qx::MappedObject> list;
        list.push(o);
        if (qx::write_obj(path.c_str(), list, 1, false, "\r\n") != 0) state.SkipWithError("export failed");
        bytes += fileSize(path);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(bytes);
}
// A fixed count keeps the library from adding passes to reach its minimum time.
BENCHMARK(BM_ObjExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ObjImport(benchmark::State& state) {
    const std::string& path = modelFile();
    qx::DiagnosticsCapture quiet;
    for (auto _ : state) {
        // A new scene per pass keeps earlier imports from piling up; building and destroying it is
        // part of the time.
        qx::SceneX scene;
        qx::PtrArrayOf<qx::ObjectP> created;
        if (!qx::read_obj(path.c_str(), scene.rootGroup(), created).ok() || created.count() != 1)
            state.SkipWithError("import failed");
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
}
BENCHMARK(BM_ObjImport)->Unit(benchmark::kMillisecond)->Iterations(3);

#if defined(QX_HAVE_TINYOBJ)
void BM_ObjTinyobjloader(benchmark::State& state) {
    const std::string& path = modelFile();
    for (auto _ : state) {
        tinyobj::ObjReader reader;
        if (!reader.ParseFromFile(path)) state.SkipWithError("tinyobjloader failed");
        benchmark::DoNotOptimize(reader.GetShapes().size());
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
}
BENCHMARK(BM_ObjTinyobjloader)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

#if defined(QX_HAVE_ASSIMP)
void BM_ObjAssimp(benchmark::State& state) {
    const std::string& path = modelFile();
    for (auto _ : state) {
        Assimp::Importer importer;
        // Flags of 0 ask for no post-processing steps. The importer owns the returned scene and
        // frees it at the end of each pass, so the pointer must not outlive it.
        const aiScene* scene = importer.ReadFile(path, 0);
        if (scene == nullptr) state.SkipWithError("assimp failed");
        benchmark::DoNotOptimize(scene);
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
}
BENCHMARK(BM_ObjAssimp)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

} // namespace
