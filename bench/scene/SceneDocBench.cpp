// Scene document figures: reading and writing scenes of many lights, cameras and groups, a small scene made and
// dropped (what every resetup pays before it reads anything), and the per-sample cost of a light's diffuse and
// highlight terms (which rebuild the light's world matrix on every call).
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/member/MemberClassTable.h"

#include "tests/scene/io/MemorySceneStream.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Builds scene text and times the scene's reading, writing, making and dropping, and one spot
// light's sample terms. The read and write figures share one generated text: reading parses it on
// every pass, while writing parses it once before timing and then writes that scene repeatedly.
// The other two build their scenes directly.
std::string sceneText(int n) {
    qx::SceneX scene;
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        // The group comes before its light, which names it as parent. With n = 100 this makes 100
        // groups, 100 lights and 10 cameras, one at each i divisible by 10.
        new qx::Group(&scene, ("|QUEND_GROUP" + k).c_str());
        // timed, not checked
        (void)(new qx::LightX(&scene, ("light " + k).c_str()))->setParentByName(("|QUEND_GROUP" + k).c_str());
        if (i % 10 == 0) new qx::CameraX(&scene, ("camera " + k).c_str());
    }
    qx::test::MemorySceneStream out(nullptr);
    out.pop();
    scene.write(out);
    return out.out + "end SceneX\n";
}

void BM_ReadScene(benchmark::State& state) {
    const std::string text = sceneText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        qx::test::MemorySceneStream in(nullptr, text);
        in.pop();
        // The scene is dropped at the end of each pass, so its teardown is timed along with the
        // parsing.
        std::unique_ptr<qx::SceneX> scene(qx::readSceneFromStream(in));
        benchmark::DoNotOptimize(scene.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadScene)->Arg(100)->Arg(3000);

void BM_WriteScene(benchmark::State& state) {
    const std::string text = sceneText(static_cast<int>(state.range(0)));
    qx::test::MemorySceneStream in(nullptr, text);
    in.pop();
    std::unique_ptr<qx::SceneX> scene(qx::readSceneFromStream(in));
    for (auto _ : state) {
        qx::test::MemorySceneStream out(nullptr);
        out.pop();
        scene->writeObject(out);
        benchmark::DoNotOptimize(out.out.data());
    }
    // The rate is based on the length of the text read in, not on what writeObject puts out.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WriteScene)->Arg(100)->Arg(3000);

void BM_SceneMadeAndGone(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        qx::SceneX scene;
        // With an argument of 0 this loop does nothing, leaving the cost of an empty scene; with
        // 20, building the name strings is timed too.
        for (int i = 0; i < n; ++i) new qx::LightX(&scene, ("light " + std::to_string(i)).c_str());
        benchmark::DoNotOptimize(&scene);
    }
}
BENCHMARK(BM_SceneMadeAndGone)->Arg(0)->Arg(20);

void BM_SpotLightSample(benchmark::State& state) {
    qx::SceneX scene;
    qx::LightX spot(&scene, "spot");
    spot.setType(qx::LightX::kSpot);
    spot.setFalloff(qx::kFalloffLinear);
    spot.transform().setTranslate(qx::Vector3(0, 0, 50));
    spot.updateDirection();
    // The point lies 5 units off the light's vertical line (3, 4) and 50 below it, about 5.7
    // degrees from straight down.
    const qx::Vector3 p(3, 4, 0), n(0, 0, 1), eye(0, 0, 100);
    for (auto _ : state) {
        double d = spot.diffuseFactor(p, n);
        qx::ColorRGBA c = spot.specularColor(eye, p, n, 20);
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(c);
    }
    // One item is a diffuse and a highlight call together.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpotLightSample);

} // namespace
