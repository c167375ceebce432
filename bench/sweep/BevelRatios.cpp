// bevel_ratios: how much longer a line of text takes to rebuild with a wide bevel than with a narrow one, and in a
// serif bold face than in a sans one, as ratios of rebuild times taken side by side. A person typing a title waits for
// each rebuild: a bevel or a face that multiplies it is felt at every key.
//
//   build-rel/bevel_ratios                  the ratios below, each pair of builds interleaved, 15 rounds
//   build-rel/bevel_ratios --rounds R       R rounds
//   build-rel/bevel_ratios --one FONT EDGE TEXT DEPTH MITRE R
//                                           one build R times (for a profiler), its median printed; MITRE is
//                                           fast or complex (or 0 or 1)
//
// Each case is a text object of one line, at best quality, its edge a library profile, rebuilt (laid out again and
// swept again) as a change of its text would; the two sides of a ratio are rebuilt in turn, round after round, and the
// ratio is that of their medians. Set up (the font opened, the scene made) before the clock starts. The clock is the
// thread's own processor time (a rebuild runs on the calling thread), so that other work on a loaded machine does not
// count; run on an idle core (taskset) for steady figures all the same.
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qx;

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
const char* const kTypeOneSerifBold = "/usr/share/fonts/X11/Type1/C059-Bold.pfb";
const char* const kTypeOneSans = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
const char* const kLine = "Hello World Quendrix 3D";
const char* const kTitle = "Summer Hammock @";

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// One text object of a scene, its edge a library profile.
struct Build {
    SceneX scene;
    ProfileT* text = nullptr;
    ObjectXStyle* style = nullptr;
    ObjectX* object = nullptr;
    std::string line;
    int32_t polygons = 0;

    bool make(const char* font, const char* edge, const char* words, double depth, int32_t mitre) {
        text = new ProfileT(&scene, "text");
        if (text->setFont(font, -1) != 0) return false;
        line = words;
        text->setText(words);
        style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
        style->setDepth(depth);
        style->setMitreMethod(mitre);
        const int32_t index = findLibraryProfile(edge);
        Profile* p = index >= 0 ? createLibraryProfile(&scene, index) : nullptr;
        if (p == nullptr) return false;
        style->setPerimProfile(p->name());
        object = new ObjectX(&scene, "object");
        object->setFace("text");
        object->setStyle("style");
        return true;
    }

    // A rebuild as a change of the text makes one: the text set (to the same words) and the mesh built again.
    double rebuild() {
        DiagnosticsCapture capture;
        text->setText(line.c_str());
        object->setFlags(ObjectX::kRebuildForced);
        const double start = threadMs();
        PolyMesh* mesh = object->getMesh(1, nullptr);
        const double ms = threadMs() - start;
        polygons = mesh != nullptr ? mesh->polygonCount() : 0;
        return ms;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

const char* fileOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

struct Side {
    const char* font;
    const char* edge;
    const char* text;
};

struct Ratio {
    const char* what;
    Side a, b; // a over b
    double goal;
};

} // namespace

int main(int argc, char** argv) {
    int32_t rounds = 15;
    registerShapeClasses();
    if (edgeLibraryScene() == nullptr && loadEdgeLibrary() != 0) {
        std::fprintf(stderr, "bevel_ratios: the edge library does not load\n");
        return 2;
    }
    if (argc == 8 && std::strcmp(argv[1], "--one") == 0) {
        Build b;
        const int32_t r = std::atoi(argv[7]);
        // A word read as a number would be 0: "complex" would time the fast mitre under its name.
        const std::string mitreWord = argv[6];
        const int32_t mitre = mitreWord == "fast" || mitreWord == "0"      ? 0
                              : mitreWord == "complex" || mitreWord == "1" ? 1
                                                                           : -1;
        if (mitre < 0) {
            std::fprintf(stderr, "bevel_ratios: the mitre is fast or complex (0 or 1), not '%s'\n", argv[6]);
            return 2;
        }
        if (!b.make(argv[2], argv[3], argv[4], std::atof(argv[5]), mitre) || r < 1) {
            std::fprintf(stderr, "bevel_ratios: the case cannot be made\n");
            return 2;
        }
        std::vector<double> t;
        for (int32_t k = 0; k < r; ++k) t.push_back(b.rebuild());
        std::printf("%s \"%s\" \"%s\" depth %s mitre %s: median %.3f ms over %d rebuilds, %d polygons\n",
                    fileOf(argv[2]), argv[3], argv[4], argv[5], argv[6], median(t), r, b.polygons);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) {
        rounds = std::atoi(argv[2]);
        if (rounds < 1 || rounds > 100000) {
            std::fprintf(stderr, "bevel_ratios: --rounds takes a count from 1 to 100000\n");
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: bevel_ratios [--rounds R | --one FONT EDGE TEXT DEPTH MITRE R]\n");
        return 2;
    }
    const Ratio ratios[] = {
        {"wide round over narrow round", {kSans, "Round Edges, Large", kLine}, {kSans, "Round Edges, Small", kLine}, 3},
        {"wide round over narrow round",
         {kSerifBold, "Round Edges, Large", kLine},
         {kSerifBold, "Round Edges, Small", kLine},
         3},
        {"wide round over narrow round",
         {kTypeOneSerifBold, "Round Edges, Large", kLine},
         {kTypeOneSerifBold, "Round Edges, Small", kLine},
         3},
        {"wide round over narrow round",
         {kTypeOneSans, "Round Edges, Large", kLine},
         {kTypeOneSans, "Round Edges, Small", kLine},
         3},
        {"serif bold over sans", {kSerifBold, "Round Edges, Small", kLine}, {kSans, "Round Edges, Small", kLine}, 3},
        {"serif bold over sans", {kSerifBold, "Round Edges, Large", kLine}, {kSans, "Round Edges, Large", kLine}, 3},
        {"serif bold over sans", {kSerifBold, "Bevel, Medium", kLine}, {kSans, "Bevel, Medium", kLine}, 3},
        {"serif bold over sans", {kSerifBold, "Round Edges, Small", kTitle}, {kSans, "Round Edges, Small", kTitle}, 3},
        {"serif bold over sans", {kSerifBold, "Round Edges, Large", kTitle}, {kSans, "Round Edges, Large", kTitle}, 3},
        {"serif bold over sans",
         {kTypeOneSerifBold, "Round Edges, Large", kLine},
         {kTypeOneSans, "Round Edges, Large", kLine},
         3},
    };
    int32_t over = 0;
    for (const Ratio& r : ratios) {
        for (int32_t mitre = 0; mitre < 2; ++mitre) {
            Build a, b;
            if (!a.make(r.a.font, r.a.edge, r.a.text, 24, mitre) || !b.make(r.b.font, r.b.edge, r.b.text, 24, mitre)) {
                std::printf("%s: a font or edge is missing\n", r.what);
                ++over;
                continue;
            }
            // One build of each before the clock, so that both start with the glyphs read.
            (void)a.rebuild();
            (void)b.rebuild();
            std::vector<double> ta, tb;
            for (int32_t k = 0; k < rounds; ++k) {
                ta.push_back(a.rebuild());
                tb.push_back(b.rebuild());
            }
            const double ma = median(ta), mb = median(tb), ratio = mb > 0 ? ma / mb : 0;
            std::printf("%-30s %-7s %s \"%s\" \"%s\" %8.3f ms over %s \"%s\" \"%s\" %8.3f ms: %6.2fx (goal %gx)\n",
                        r.what, mitre == 1 ? "complex" : "fast", fileOf(r.a.font), r.a.edge, r.a.text, ma,
                        fileOf(r.b.font), r.b.edge, r.b.text, mb, ratio, r.goal);
            std::fflush(stdout);
            over += ratio > r.goal;
        }
    }
    std::printf("%d ratios over their goal\n", over);
    return over == 0 ? 0 : 1;
}
