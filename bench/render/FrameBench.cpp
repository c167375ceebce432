// Software frame figures on the bevelled-text scene of the golden frames: whole frames at 720 x 486 and 1920 x 1080
// for anti-aliasing levels 1, 6 and 14 with one and three shadow-casting lights, the visibility stage and the blur
// alone (so their shares of a frame can be read off), and shadow maps of 512 to 2048 at softness 1, 6 and 12.
// Peak memory (the process's high-water mark so far, VmHWM) is reported with each frame.
#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "render/software/FrameRender.h"
#include "render/software/ImageBlur.h"
#include "render/software/ShadowMapImage.h"
#include "render/software/VisibilityTiles.h"
#include "scene/core/Diagnostics.h"
#include "tests/render/GoldenScenes.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// Diagnostics of the mesh build and the renderer stay out of the figures.
struct Quiet : qx::DiagnosticsSink {
    void write(qx::DiagChannel, std::string_view) override {}
};

qx::SceneX* scene(int32_t shadowLights) {
    static Quiet quiet;
    static std::map<int32_t, std::unique_ptr<qx::SceneX>> scenes;
    qx::setDiagnosticsSink(&quiet);
    auto& s = scenes[shadowLights];
    if (s == nullptr) {
        s = qx::test::bevelledTextScene("Quendrix", shadowLights);
        if (s != nullptr) // build the meshes once, outside the timings
            for (int32_t i = 0; i < s->objectCount(); ++i) (void)s->object(i)->getMesh(1, nullptr);
    }
    return s.get();
}

double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

qx::RenderSettings frameSettings(int32_t width, int32_t height, int32_t level) {
    qx::RenderView view;
    view.setAntiAliasLevel(level);
    qx::RenderSettings s = view.settings;
    s.width = width;
    s.height = height;
    s.setFlags(qx::RenderSettings::kRenderShadows, true);
    return s;
}

void BM_Frame(benchmark::State& state) {
    qx::SceneX* s = scene(static_cast<int32_t>(state.range(3)));
    if (s == nullptr) {
        state.SkipWithError("DejaVu Sans Bold is not installed");
        return;
    }
    qx::RenderSettings settings =
        frameSettings(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
                      static_cast<int32_t>(state.range(2)));
    qx::RenderControl control;
    for (auto _ : state) {
        std::unique_ptr<qx::ImageBuffer> frame = qx::renderSoftwareFrame(*s, settings, false, control);
        benchmark::DoNotOptimize(frame.get());
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_Frame)
    ->ArgNames({"w", "h", "aa", "shadowLights"})
    ->ArgsProduct({{720}, {486}, {1, 6, 14}, {1, 3}})
    ->ArgsProduct({{1920}, {1080}, {1, 6, 14}, {1, 3}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The visibility stage of the same frames: set-up, every tile's fragments and every pixel's surface tree.
void BM_FrameVisibility(benchmark::State& state) {
    qx::SceneX* s = scene(1);
    if (s == nullptr) {
        state.SkipWithError("DejaVu Sans Bold is not installed");
        return;
    }
    qx::RenderSettings settings =
        frameSettings(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
                      static_cast<int32_t>(state.range(2)));
    for (auto _ : state) {
        qx::VisibilityTiles tiles(*s, settings, nullptr);
        int64_t surfaces = 0;
        for (int32_t t = 0; t < tiles.tileCount(); ++t) {
            qx::VisibilityTile* tile = tiles.getTile(t);
            for (int32_t py = tile->py0; py <= tile->py1; ++py)
                for (int32_t px = tile->px0; px <= tile->px1; ++px) surfaces += tile->pixelSurfaces(px, py) != nullptr;
            tiles.releaseTile(t);
        }
        benchmark::DoNotOptimize(surfaces);
    }
}
BENCHMARK(BM_FrameVisibility)
    ->ArgNames({"w", "h", "aa"})
    ->ArgsProduct({{720}, {486}, {1, 6, 14}})
    ->ArgsProduct({{1920}, {1080}, {1, 6, 14}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The blur that ends the blurred levels (radius 1.5 as level 17, 2.5 as the settings' default).
void BM_FrameBlur(benchmark::State& state) {
    const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
    qx::ImageBuffer frame(w, h, qx::ImageBuffer::kRGBA, nullptr, 0);
    uint8_t* p = frame.pixelAddressRGBA(0, 0);
    for (size_t i = 0; i < size_t(w) * size_t(h) * 4; ++i) p[i] = uint8_t(i * 131);
    const float radius = static_cast<float>(state.range(2)) / 10.0f;
    for (auto _ : state) (void)qx::blurImage(frame, false, radius, 0.0f, 0); // timed, not checked
}
BENCHMARK(BM_FrameBlur)
    ->ArgNames({"w", "h", "radius10"})
    ->ArgsProduct({{720}, {486}, {15, 25}})
    ->ArgsProduct({{1920}, {1080}, {15, 25}})
    ->Unit(benchmark::kMillisecond);

// A spot light's map of the scene, then 100,000 soft lookups over it.
void BM_ShadowMap(benchmark::State& state) {
    qx::SceneX* s = scene(1);
    if (s == nullptr) {
        state.SkipWithError("DejaVu Sans Bold is not installed");
        return;
    }
    qx::LightX* spot = s->findLight("spot");
    spot->setShadowSoftness(static_cast<int32_t>(state.range(1)));
    qx::RenderSettings settings;
    settings.shadowMapSize = static_cast<int32_t>(state.range(0));
    qx::RenderControl control;
    spot->updateDirection();
    for (auto _ : state) {
        std::unique_ptr<qx::ShadowMapImage> map = qx::buildShadowMap(*s, *spot, settings, control);
        double lit = 0;
        const int32_t side = settings.shadowMapSize;
        for (int64_t k = 0; k < 100000; ++k)
            lit += map->shadowFactor(static_cast<int32_t>((k * 7919) % side), static_cast<int32_t>((k * 104729) % side),
                                     150.0 + double(k % 50));
        benchmark::DoNotOptimize(lit);
    }
}
BENCHMARK(BM_ShadowMap)
    ->ArgNames({"size", "softness"})
    ->ArgsProduct({{512, 1024, 2048}, {1, 6, 12}})
    ->Unit(benchmark::kMillisecond);

} // namespace
