// Text to mesh figures: a line of 20 characters set in DejaVu Sans by a text profile, extruded 20 deep with the
// library's "Round Edges, Small" bevel and complex mitres, built at best quality. One figure rebuilds the mesh only;
// the other also lays the text out and flattens it again, as a change of the text does. Both report the triangles.
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

using namespace qx;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kLine = "Quendrix Titles 2026"; // 20 characters
constexpr const char* kBevel = "Round Edges, Small";

// Standard output goes to /dev/null while the build reports into it, so that the figures stay readable.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(1);
        devNull_ = open("/dev/null", O_WRONLY);
        if (devNull_ >= 0) dup2(devNull_, 1);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        if (saved_ >= 0) dup2(saved_, 1);
        for (int fd : {saved_, devNull_})
            if (fd >= 0) close(fd);
    }

private:
    int saved_ = -1, devNull_ = -1;
};

void textMesh(benchmark::State& state, bool relayout) {
    registerShapeClasses();
    if (edgeLibraryScene() == nullptr) loadEdgeLibrary();
    SceneX scene;
    auto* text = new ProfileT(&scene, "text");
    if (text->setFont(kFont, -1) != 0) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    text->setText(kLine);
    if (createLibraryProfile(&scene, findLibraryProfile(kBevel)) == nullptr) {
        state.SkipWithError("no edge library");
        return;
    }
    auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
    style->setPerimProfile(kBevel);
    style->setDepth(20);
    style->setMitreMethod(1);
    auto* object = new ObjectX(&scene, "object");
    object->setFace("text");
    object->setStyle("style");

    int64_t triangles = 0;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            if (relayout) text->touch();
            object->setFlags(ObjectX::kRebuildForced);
            PolyMesh* mesh = object->getMesh(1, nullptr);
            triangles = 0;
            if (mesh != nullptr)
                for (int32_t i = 0; i < mesh->polygonCount(); ++i) triangles += mesh->polygon(i).count - 2;
            benchmark::DoNotOptimize(mesh);
        }
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

void BM_TextLineBestMesh(benchmark::State& state) {
    textMesh(state, false);
}
void BM_TextLineLayoutAndBestMesh(benchmark::State& state) {
    textMesh(state, true);
}
BENCHMARK(BM_TextLineBestMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLineLayoutAndBestMesh)->Unit(benchmark::kMillisecond);

} // namespace
