// Viewer selection figures over a scene of 200 bevelled text objects (DejaVu Sans "Qx", 20 deep, the library's
// medium bevel) laid out in 20 columns and 10 rows: a click pick through the centre pixel of a 300 x 200 view and
// over empty space (the first pixel near the centre that hits and a corner that hits nothing), and a rubber-band
// selection of about a quarter of the view through the manipulator's pick tool.
// Meshes are built before timing starts, so the figures are those of the pick itself.
#include "scene/core/Diagnostics.h"
#include "setup/viewer/Manipulator.h"
#include "setup/viewer/ObjectPicking.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int32_t kColumns = 20, kRows = 10;
constexpr double kSpacingX = 150, kSpacingY = 120;

struct TextGrid {
    qx::test::ViewerScene v;
    bool ready = false;
    int32_t hitX = 0, hitY = 0;

    TextGrid() {
        // The mesh build's remarks about the font's outlines are not part of the figures.
        qx::DiagnosticsCapture quiet;
        qx::ObjectX* first = qx::test::addBevelledText(*v.scene, "text 0", "Qx");
        if (first == nullptr) return;
        for (int32_t i = 0; i < kColumns * kRows; ++i) {
            qx::ObjectX* object = first;
            if (i > 0) {
                const std::string name = "text " + std::to_string(i);
                object = new qx::ObjectX(v.scene.get(), name.c_str());
                object->setFace(first->faceRef().name());
                object->setStyle(first->styleRef().name());
            }
            object->transform().setTranslate(qx::Vector3((i % kColumns) * kSpacingX, (i / kColumns) * kSpacingY, 0));
            object->getMesh(0, nullptr);
        }
        // The whole grid fills the view's width.
        const qx::Vector3 centre((kColumns - 1) * kSpacingX / 2, (kRows - 1) * kSpacingY / 2, 0);
        v.camera->setEye(centre + qx::Vector3(0, 0, 4800));
        v.camera->setTarget(centre);
        // The first pixel of the middle rows, from the centre outward, that lies over a text object.
        for (int32_t d = 0; d < 150 && !ready; ++d) {
            for (int32_t y = 90; y <= 110 && !ready; ++y) {
                hitX = 150 + d;
                hitY = y;
                ready = qx::objectAtPixel(v.camera, qx::test::kViewWidth, qx::test::kViewHeight, hitX, hitY) != nullptr;
            }
        }
    }
};

TextGrid& grid() {
    static TextGrid g;
    return g;
}

void BM_ClickPick(benchmark::State& state) {
    TextGrid& g = grid();
    if (!g.ready) {
        state.SkipWithError("no text object under the view: DejaVu Sans or the edge library is missing");
        return;
    }
    // Range 0: a pixel over a text object, 1: a corner outside every object.
    const bool over = state.range(0) == 0;
    const int32_t x = over ? g.hitX : 1, y = over ? g.hitY : 1;
    int64_t hits = 0;
    for (auto _ : state) {
        qx::MappedObject* hit = qx::objectAtPixel(g.v.camera, qx::test::kViewWidth, qx::test::kViewHeight, x, y);
        hits += hit != nullptr;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit"] = state.iterations() > 0 ? static_cast<double>(hits) / state.iterations() : 0;
}
BENCHMARK(BM_ClickPick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RubberBand(benchmark::State& state) {
    TextGrid& g = grid();
    if (!g.ready) {
        state.SkipWithError("no text object under the view: DejaVu Sans or the edge library is missing");
        return;
    }
    qx::Manipulator m(g.v.camera, qx::test::ViewerScene::view());
    m.setMode(qx::Manipulator::kObjectMode);
    m.setTool(qx::Manipulator::kPick);
    for (auto _ : state) {
        m.mouseDown(75, 50, 0, 0, 0, 0, 0);
        m.drag(225, 150, 0, 0, 0, 0, 0, 0);
        m.mouseUp(0, nullptr);
    }
    state.counters["selected"] = g.v.scene->selectionCount();
}
BENCHMARK(BM_RubberBand)->Unit(benchmark::kMillisecond);

} // namespace
