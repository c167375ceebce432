// Artwork to mesh figures: a generated Illustrator layer of glyph contours on a grid (see ArtworkGenerator), read as
// one profile and extruded 5 deep with the library's "Bevel, Medium" at best quality, as one object: the build of
// thousands of separate outlines in one face. The file is read once; each iteration rebuilds the mesh.
#include "scene/core/Diagnostics.h"
#include "bench/shapes/ArtworkGenerator.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/illustrator/IllustratorReader.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"

#include <benchmark/benchmark.h>


#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace qx;

constexpr const char* kEdge = "Bevel, Medium";


void BM_ArtworkLayerMesh(benchmark::State& state) {
    registerShapeClasses();
    if (edgeLibraryScene() == nullptr) (void)loadEdgeLibrary();
    const std::string path = bench::writeArtworkFile(static_cast<int32_t>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("cannot write the artwork file");
        return;
    }
    SceneX scene;
    IllustratorReader reader(&scene);
    reader.setFile(path.c_str());
    const bool read = reader.parse(true, nullptr, false, false);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!read || reader.profiles().empty() || reader.profiles()[0].profile == nullptr) {
        state.SkipWithError("the artwork was not read");
        return;
    }
    if (createLibraryProfile(&scene, findLibraryProfile(kEdge)) == nullptr) {
        state.SkipWithError("no edge library");
        return;
    }
    auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
    style->setPerimProfile(kEdge);
    style->setDepth(5);
    auto* object = new ObjectX(&scene, "object");
    object->setFace(reader.profiles()[0].profile->name());
    object->setStyle("style");

    int64_t triangles = 0;
    {
        DiagnosticsSilencer quiet;
        for (auto _ : state) {
            object->setFlags(ObjectX::kRebuildForced);
            PolyMesh* mesh = object->getMesh(1, nullptr);
            triangles = 0;
            if (mesh != nullptr)
                for (int32_t i = 0; i < mesh->polygonCount(); ++i) triangles += mesh->polygon(i).count() - 2;
            benchmark::DoNotOptimize(mesh);
        }
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_ArtworkLayerMesh)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
