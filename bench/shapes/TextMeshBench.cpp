// Text to mesh figures: text set in DejaVu Sans by a text profile, extruded 20 deep with the library's "Round Edges,
// Small" bevel, built at best quality. For a line of 20 characters with complex mitres, one figure rebuilds the mesh
// only, the other also lays the text out and flattens it again, as a change of the text does. BM_TextMesh takes 20,
// 80, 320 and 1,280 characters on one line and in lines of 20, with fast and complex mitres, so that the growth with
// the length of the text shows: a cost linear in the text keeps the time per triangle flat. All report triangles and
// the distinct depths of the vertices. BM_TextLine23 is the 23-character line of the side-by-side figures against
// Blender (bench/sidebyside); it lays the text out again before every build, as the peer's script makes its peer
// do by moving the text, so both time the whole way from text to mesh.
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace qx;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kLine = "Quendrix Titles 2026"; // 20 characters
// The line of the side-by-side figures against Blender (bench/sidebyside), 23 characters.
const char* const kLine23 = "Quendrix Titles 2026 3D";
constexpr const char* kBevel = "Round Edges, Small";


// The 20-character line repeated to the given length, in lines of perLine characters (0: one line).
std::string repeatedText(int32_t characters, int32_t perLine) {
    std::string text;
    for (int32_t i = 0; i < characters; ++i) {
        if (perLine > 0 && i > 0 && i % perLine == 0) text += '\n';
        text += kLine[i % 20];
    }
    return text;
}

void textMesh(benchmark::State& state, bool relayout, const std::string& line = kLine, int32_t mitreMethod = 1) {
    registerShapeClasses();
    if (edgeLibraryScene() == nullptr) (void)loadEdgeLibrary();
    SceneX scene;
    auto* text = new ProfileT(&scene, "text");
    if (text->setFont(kFont, -1) != 0) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    text->setText(line.c_str());
    if (createLibraryProfile(&scene, findLibraryProfile(kBevel)) == nullptr) {
        state.SkipWithError("no edge library");
        return;
    }
    auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
    style->setPerimProfile(kBevel);
    style->setDepth(20);
    style->setMitreMethod(mitreMethod);
    auto* object = new ObjectX(&scene, "object");
    object->setFace("text");
    object->setStyle("style");

    int64_t triangles = 0;
    {
        DiagnosticsSilencer quiet;
        // One build before the clock starts, so every size times rebuilds of an object built before: a long text
        // runs only a build or two, and its first would otherwise carry the layout, the glyph outlines and the first
        // touch of some hundreds of megabytes of fresh memory that the short text's hundreds of rebuilds share out.
        object->setFlags(ObjectX::kRebuildForced);
        benchmark::DoNotOptimize(object->getMesh(1, nullptr));
        for (auto _ : state) {
            if (relayout) text->touch();
            object->setFlags(ObjectX::kRebuildForced);
            PolyMesh* mesh = object->getMesh(1, nullptr);
            triangles = 0;
            if (mesh != nullptr)
                for (int32_t i = 0; i < mesh->polygonCount(); ++i) triangles += mesh->polygon(i).count() - 2;
            benchmark::DoNotOptimize(mesh);
        }
    }
    // The distinct depths of the vertices: the faces and the rings of the bevel, to check that a peer's mesh beside
    // ours sweeps the same number of rings.
    if (PolyMesh* mesh = object->getMesh(1, nullptr)) {
        std::vector<double> depths;
        depths.reserve(static_cast<size_t>(mesh->vertexCount()));
        for (int32_t i = 0; i < mesh->vertexCount(); ++i) depths.push_back(mesh->getVertex(i).z);
        std::sort(depths.begin(), depths.end());
        state.counters["depths"] = static_cast<double>(std::unique(depths.begin(), depths.end()) - depths.begin());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TextLineBestMesh(benchmark::State& state) {
    textMesh(state, false);
}
void BM_TextLineLayoutAndBestMesh(benchmark::State& state) {
    textMesh(state, true);
}
BENCHMARK(BM_TextLineBestMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLineLayoutAndBestMesh)->Unit(benchmark::kMillisecond);

// Arguments: characters, characters per line (0: all on one line), mitre method (0 fast, 1 complex).
void BM_TextMesh(benchmark::State& state) {
    const auto characters = static_cast<int32_t>(state.range(0)), perLine = static_cast<int32_t>(state.range(1));
    textMesh(state, false, repeatedText(characters, perLine), static_cast<int32_t>(state.range(2)));
}
BENCHMARK(BM_TextMesh)
    ->ArgsProduct({{20, 80, 320, 1280}, {0, 20}, {0, 1}})
    ->ArgNames({"chars", "perLine", "complexMitre"})
    ->Unit(benchmark::kMillisecond);

// The side-by-side line. Argument: mitre method (0 fast, 1 complex).
void BM_TextLine23(benchmark::State& state) {
    textMesh(state, true, kLine23, static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_TextLine23)->DenseRange(0, 1)->ArgName("complexMitre")->Unit(benchmark::kMillisecond);

} // namespace
