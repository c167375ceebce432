// Project figures: flattening a project into the sequence handle (what the host's save waits for) and reading it
// back (re-setup when the host opens a project), and saving and opening a project file, with one imported object of
// 2 x n x n triangles; bytes per second of project text.
#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/object/ObjectP.h"
#include "scene/project/QuendSceneManager.h"
#include "tests/scene/io/FakeHostHandles.h"

#include "bench/common/GridMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void gridObject(qx::SceneX& scene, int32_t n) {
    auto* object = new qx::ObjectP(&scene, "model");
    qx::bench::gridMesh(object->mesh(), n);
}

// The host's sequence handle starts at 50,000 bytes with the tag and size in its first 8.
qx::HostHandle flatten(qx::QuendSceneManager& doc, qx::test::FakeHostHandles& handles) {
    qx::HostHandle h = handles.make(50000);
    (void)doc.writeToHandle(handles, h, 8, true, true); // timed, not checked
    return h;
}

void BM_ProjectFlatten(benchmark::State& state) {
    qx::QuendSceneManager doc;
    (void)doc.newScene(nullptr, false); // timed, not checked
    gridObject(*doc.scene(), static_cast<int32_t>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        qx::test::FakeHostHandles handles;
        bytes += static_cast<size_t>(handles.size(flatten(doc, handles)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ProjectFlatten)->Arg(64)->Arg(316)->Unit(benchmark::kMillisecond);

void BM_ProjectResetup(benchmark::State& state) {
    qx::QuendSceneManager doc;
    (void)doc.newScene(nullptr, false); // timed, not checked
    gridObject(*doc.scene(), static_cast<int32_t>(state.range(0)));
    qx::test::FakeHostHandles handles;
    qx::HostHandle h = flatten(doc, handles);
    for (auto _ : state) {
        qx::QuendSceneManager back;
        benchmark::DoNotOptimize(back.loadFromHandle(handles, h, false, 8, false));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * handles.size(h));
}
BENCHMARK(BM_ProjectResetup)->Arg(64)->Arg(316)->Unit(benchmark::kMillisecond);

void BM_ProjectFileSaveAndOpen(benchmark::State& state) {
    const std::string path = "/tmp/qx-bench-project-" + std::to_string(::getpid()) + ".ktp";
    qx::QuendSceneManager doc;
    (void)doc.newScene(nullptr, false); // timed, not checked
    gridObject(*doc.scene(), static_cast<int32_t>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        (void)doc.saveProject(path.c_str(), false); // timed, not checked
        qx::DiskFile file(path.c_str());
        (void)file.openRead(); // timed, not checked
        bytes += 2 * static_cast<size_t>(file.size());
        qx::QuendSceneManager back;
        benchmark::DoNotOptimize(back.loadFile(file, false));
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ProjectFileSaveAndOpen)->Arg(64)->Arg(316)->Unit(benchmark::kMillisecond);

} // namespace
