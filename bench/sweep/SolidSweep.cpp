// solid_sweep: how many built solids have walls crossing inside one solid, and which builds are slow, over whole fonts
// and the whole edge library. Each glyph is built on its own, 24 and 72 deep, with a round bevel of 2 % and of 6 % of
// the font's line height and with "Bevel, Medium"; each library edge is built on a line of text in a sans and in a
// serif face, 24 and 72 deep. Every build is checked with exact predicates (the tests' solid check) and a line is
// printed per font, bevel, depth and mitre method: how many builds are not clean (open, wound both ways, no volume,
// or walls of one solid crossing) and how many crossing pairs they hold.
//
// Every build is timed (the better of two builds, in the thread's processor time; the solid check is not timed), and
// each face's builds at one bevel and depth are set beside their median: the line of each such group names its slowest
// build and its ratio to the median, and a build over kSlowRatio times its median (timed again, the best of three more)
// counts as slow. The end lists the slowest builds of the run by that ratio.
//
//   build-rel/solid_sweep                         every part, every installed face of the sweep
//   build-rel/solid_sweep glyphs FONT...          only the glyph part, for the fonts named (paths)
//   build-rel/solid_sweep --depth D ...           only that depth (in the glyph part, and for the edges' lines)
//   build-rel/solid_sweep edges                   only the library edges on the lines of text
//   build-rel/solid_sweep edges TEXT [DEPTH]      the library edges on another text, at another depth
//   build-rel/solid_sweep --font FONT edges ...   the library edges in another font
//   build-rel/solid_sweep --edge NAME edges ...   only that library edge
//   build-rel/solid_sweep art FILE...             Illustrator artwork: each profile of each file, 24 deep, with
//                                                 "Bevel, Medium" and round bevels of 2 % and 6 % of its height
//                                                 (no deeper than half the depth at each end)
//   build-rel/solid_sweep --list FILE ...         also one line per build: what was built, its mesh hash, its pairs
//   build-rel/solid_sweep --verbose ...           also one line per build that is not clean
//   build-rel/solid_sweep --code N glyphs ...     only the glyph of character code N (33 to 255)
//   build-rel/solid_sweep --obj DIR ...           also each build that is not clean as an OBJ file in DIR
//   build-rel/solid_sweep --obj-all DIR ...       also every build as an OBJ file in DIR
//
// The list of two runs tells which meshes a change altered: a mesh that was clean before must keep its hash.
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/illustrator/IllustratorReader.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"
#include "tests/shapes/build/SolidCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qx;

constexpr double kDepth = 24;
// The sweep's depths: the usual one and a deep one, where a bevel's rings reach far past the outline's features.
constexpr double kDepths[] = {24, 72};
const char* const kLine = "Hello World Quendrix 3D";
// A build slower than this many times the median of its face at its bevel and depth is slow: far past what the
// length of its outline explains, a rebuild a person typing would wait for.
constexpr double kSlowRatio = 20;

const char* const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Oblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-BoldOblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-BoldOblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Italic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-BoldItalic.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerif.ttf",
    // The Type 1 faces of fonts-urw-base35.
    "/usr/share/fonts/X11/Type1/C059-BdIta.pfb",
    "/usr/share/fonts/X11/Type1/C059-Bold.pfb",
    "/usr/share/fonts/X11/Type1/C059-Italic.pfb",
    "/usr/share/fonts/X11/Type1/C059-Roman.pfb",
    "/usr/share/fonts/X11/Type1/D050000L.pfb",
    "/usr/share/fonts/X11/Type1/NimbusMonoPS-Bold.pfb",
    "/usr/share/fonts/X11/Type1/NimbusMonoPS-BoldItalic.pfb",
    "/usr/share/fonts/X11/Type1/NimbusMonoPS-Italic.pfb",
    "/usr/share/fonts/X11/Type1/NimbusMonoPS-Regular.pfb",
    "/usr/share/fonts/X11/Type1/NimbusRoman-Bold.pfb",
    "/usr/share/fonts/X11/Type1/NimbusRoman-BoldItalic.pfb",
    "/usr/share/fonts/X11/Type1/NimbusRoman-Italic.pfb",
    "/usr/share/fonts/X11/Type1/NimbusRoman-Regular.pfb",
    "/usr/share/fonts/X11/Type1/NimbusSans-Bold.pfb",
    "/usr/share/fonts/X11/Type1/NimbusSans-BoldItalic.pfb",
    "/usr/share/fonts/X11/Type1/NimbusSans-Italic.pfb",
    "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb",
    "/usr/share/fonts/X11/Type1/NimbusSansNarrow-Bold.pfb",
    "/usr/share/fonts/X11/Type1/NimbusSansNarrow-BoldOblique.pfb",
    "/usr/share/fonts/X11/Type1/NimbusSansNarrow-Oblique.pfb",
    "/usr/share/fonts/X11/Type1/NimbusSansNarrow-Regular.pfb",
    "/usr/share/fonts/X11/Type1/P052-Bold.pfb",
    "/usr/share/fonts/X11/Type1/P052-BoldItalic.pfb",
    "/usr/share/fonts/X11/Type1/P052-Italic.pfb",
    "/usr/share/fonts/X11/Type1/P052-Roman.pfb",
    "/usr/share/fonts/X11/Type1/StandardSymbolsPS.pfb",
    "/usr/share/fonts/X11/Type1/URWBookman-Demi.pfb",
    "/usr/share/fonts/X11/Type1/URWBookman-DemiItalic.pfb",
    "/usr/share/fonts/X11/Type1/URWBookman-Light.pfb",
    "/usr/share/fonts/X11/Type1/URWBookman-LightItalic.pfb",
    "/usr/share/fonts/X11/Type1/URWGothic-Book.pfb",
    "/usr/share/fonts/X11/Type1/URWGothic-BookOblique.pfb",
    "/usr/share/fonts/X11/Type1/URWGothic-Demi.pfb",
    "/usr/share/fonts/X11/Type1/URWGothic-DemiOblique.pfb",
    "/usr/share/fonts/X11/Type1/Z003-MediumItalic.pfb",
};

// The faces the library edges are built in unless one is named: a sans and a serif one (a Type 1 face, whose
// serifs and thin strokes are narrower than most bevels are wide).
const char* const kEdgeFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/X11/Type1/NimbusRoman-Regular.pfb",
};

// A quarter round out to r (in hundredths of the depth) over the first r of the depth, straight on, and back in over
// the last r: the round bevel of a given width. A bevel wider than half the depth keeps its width but goes no deeper
// than half the depth at each end (a quarter ellipse, the two meeting in the middle): a quarter round deeper than that
// would run back in depth past the other end's, a profile that crosses itself, and no solid swept from it can be clean.
void roundBevel(InputProfile2& p, double r) {
    const double d = std::min(r, 50.0);
    CompositeCurve2& c = p.addCurve();
    Curve2& s = c.addSegment();
    s.setType(Curve2::kLinear);
    for (int32_t k = 0; k <= 8; ++k) {
        const double a = M_PI / 2 * k / 8;
        s.addPoint(Point2(r * std::sin(a), d * (1 - std::cos(a))));
    }
    for (int32_t k = r > d ? 1 : 0; k <= 8; ++k) {
        const double a = M_PI / 2 * k / 8;
        s.addPoint(Point2(r * std::cos(a), 100 - d + d * std::sin(a)));
    }
    s.updateLength();
}

// FNV-1a over the exact bits of the mesh, as the mesh digest hashes it.
uint64_t meshHash(const PolyMesh& m) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto bytes = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    };
    auto i32 = [&](int32_t v) { bytes(&v, sizeof v); };
    auto vec = [&](const Vector3& v) {
        bytes(&v.x, 8);
        bytes(&v.y, 8);
        bytes(&v.z, 8);
    };
    i32(m.vertexCount());
    for (int32_t i = 0; i < m.vertexCount(); ++i) vec(m.getVertex(i));
    i32(m.normalCount());
    for (int32_t i = 0; i < m.normalCount(); ++i) vec(m.getNormal(i));
    i32(m.uvCount());
    for (int32_t i = 0; i < m.uvCount(); ++i) vec(m.getUV(i));
    i32(m.polygonCount());
    for (int32_t i = 0; i < m.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = m.polygon(i);
        i32(p.kind());
        i32(p.count());
        for (int32_t k = 0; k < p.count(); ++k) i32(p.vertexList()[k]);
    }
    return h;
}

struct Tally {
    int32_t builds = 0, unclean = 0, open = 0;
    int64_t pairs = 0;
};

// A build's time, and how to build it again (for a slow one, timed again before it is called slow).
struct Timed {
    std::string what;
    double ms = 0;
    std::function<double()> again;
};

// A slow build (or the slowest of a group): its time beside its group's median.
struct Slow {
    std::string what;
    double ms = 0, median = 0;
    double ratio() const { return median > 0 ? ms / median : 0; }
};

// The builds of one face at one bevel and depth, set beside their median when the group is done.
struct TimeGroup {
    std::vector<Timed> builds;
    void add(std::string what, double ms, std::function<double()> again) {
        builds.push_back({std::move(what), ms, std::move(again)});
    }
};

// What the run found: the open solids, every build over kSlowRatio times its median, and each group's slowest.
struct Findings {
    int64_t open = 0;
    int64_t slow = 0;
    std::vector<Slow> slowest;
};

struct Options {
    FILE* list = nullptr;
    bool verbose = false;
    std::string objDir;
    bool objAll = false;
    int32_t code = 0;            // only this character code in the glyph part (0: every one)
    const char* font = nullptr;  // the font of the edge part (a sans and a serif face unless given)
    int32_t edge = -1;           // only this library edge in the edge part (-1: every one)
    double depth = 0;            // only this depth (0: each of kDepths)
    Findings* found = nullptr;   // what the run found
};

// The thread's own processor time: a build runs on the calling thread, and other work on a loaded machine does not
// count.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The group's median and its slowest build, a line for it, and the slow ones counted (each timed again three times
// first, the best time kept, so that a build the machine held up once is not called slow).
void closeGroup(TimeGroup& g, const std::string& name, Findings& found) {
    if (g.builds.empty()) return;
    std::vector<double> times;
    for (const Timed& t : g.builds) times.push_back(t.ms);
    std::nth_element(times.begin(), times.begin() + static_cast<ptrdiff_t>(times.size() / 2), times.end());
    const double median = times[times.size() / 2];
    const Timed* worst = nullptr;
    int32_t slow = 0;
    for (Timed& t : g.builds) {
        if (median > 0 && t.ms > kSlowRatio * median && t.again)
            for (int32_t k = 0; k < 3; ++k) t.ms = std::min(t.ms, t.again());
        if (median > 0 && t.ms > kSlowRatio * median) {
            ++slow;
            found.slowest.push_back({t.what, t.ms, median});
        }
        if (worst == nullptr || t.ms > worst->ms) worst = &t;
    }
    found.slow += slow;
    if (slow == 0) found.slowest.push_back({worst->what, worst->ms, median});
    std::printf("%-56s %5zu builds median %7.3f ms slowest %8.3f ms (%5.1fx) %d slow: %s\n", name.c_str(),
                g.builds.size(), median, worst->ms, median > 0 ? worst->ms / median : 0.0, slow, worst->what.c_str());
    std::fflush(stdout);
    g.builds.clear();
}

// One text object of a scene, its edge a profile named "edge".
struct TextObject {
    SceneX scene;
    ProfileT* text = nullptr;
    ObjectXStyle* style = nullptr;
    ObjectX* object = nullptr;

    bool make(const char* font, double depth = kDepth) {
        text = new ProfileT(&scene, "text");
        if (text->setFont(font, -1) != 0) return false;
        style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
        style->setDepth(depth);
        object = new ObjectX(&scene, "object");
        object->setFace("text");
        object->setStyle("style");
        return true;
    }

    // Builds at best quality with the mitre method, the time of the build in milliseconds.
    double build(int32_t mitre, PolyMesh*& mesh) {
        style->setMitreMethod(mitre);
        DiagnosticsCapture capture;
        object->setFlags(ObjectX::kRebuildForced);
        const double start = threadMs();
        mesh = object->getMesh(1, nullptr);
        return threadMs() - start;
    }

    // Builds at best quality with the mitre method, timed (the better of two builds) into times, and tallies the
    // solid; what names the build in the list. again sets the object up for this build once more, for a later
    // timing.
    void check(int32_t mitre, const std::string& what, Tally& t, const Options& o, TimeGroup& times,
               const std::function<void()>& again = {}) {
        PolyMesh* mesh = nullptr;
        const double ms = std::min(build(mitre, mesh), build(mitre, mesh));
        if (mesh == nullptr || mesh->polygonCount() == 0) return;
        times.add(what, ms, [this, mitre, again] {
            if (again) again();
            PolyMesh* m = nullptr;
            return build(mitre, m);
        });
        const test::SolidReport r = test::checkSolid(*mesh);
        if (r.triangles == 0) return;
        ++t.builds;
        const bool clean = r.closed() && r.volume > 0 && r.crossingWalls == 0;
        if (!clean) {
            ++t.unclean;
            t.pairs += r.crossingWalls;
            t.open += !r.closed();
            o.found->open += !r.closed();
            if (o.verbose) std::printf("  %s: %s\n", what.c_str(), r.describe().c_str());
        }
        if (!clean || o.objAll) {
            if (!o.objDir.empty()) {
                std::string file = what;
                for (char& c : file)
                    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                if (FILE* f = std::fopen((o.objDir + "/" + file + ".obj").c_str(), "w")) {
                    const std::string text = test::objText(*mesh);
                    std::fwrite(text.data(), 1, text.size(), f);
                    std::fclose(f);
                }
            }
        }
        if (o.list != nullptr)
            std::fprintf(o.list, "%s hash %016llx crossing %lld closed %d ms %.3f\n", what.c_str(),
                         static_cast<unsigned long long>(meshHash(*mesh)), static_cast<long long>(r.crossingWalls),
                         r.closed() ? 1 : 0, ms);
    }
};

void print(const char* font, const std::string& edge, int32_t mitre, const Tally& t) {
    std::printf("%-34s %-22s %-7s %4d builds %4d not clean %4d open %7lld crossing pairs\n", font, edge.c_str(),
                mitre == 1 ? "complex" : "fast", t.builds, t.unclean, t.open, static_cast<long long>(t.pairs));
    std::fflush(stdout);
}

// The depths a part runs at: the one asked for, or each of the sweep's.
std::vector<double> depthsOf(const Options& o) {
    if (o.depth > 0) return {o.depth};
    return std::vector<double>(std::begin(kDepths), std::end(kDepths));
}

std::string depthName(double depth) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", depth);
    return text;
}

int64_t sweepGlyphs(const char* fontPath, const Options& o) {
    const char* font = std::strrchr(fontPath, '/') != nullptr ? std::strrchr(fontPath, '/') + 1 : fontPath;
    int64_t unclean = 0;
    for (const double depth : depthsOf(o))
        for (int32_t bevel = 0; bevel < 3; ++bevel) {
            Tally tally[2];
            TextObject t;
            if (!t.make(fontPath, depth)) {
                std::printf("%s: cannot be read\n", fontPath);
                return 1;
            }
            const double height = t.text->lineHeight();
            std::string name;
            if (bevel < 2) {
                // The round bevels keep their width against the line height at every depth.
                const double percent = bevel == 0 ? 2 : 6;
                auto* edge = new ProfileI(&t.scene, "edge");
                roundBevel(*edge->sourceCurves(), percent / 100 * height / depth * 100);
                name = "round " + std::to_string(static_cast<int>(percent)) + " %";
                t.style->setPerimProfile("edge");
            } else {
                createLibraryProfile(&t.scene, findLibraryProfile("Bevel, Medium"));
                name = "Bevel, Medium";
                t.style->setPerimProfile("Bevel, Medium");
            }
            if (depth != kDepth) name += " depth " + depthName(depth);
            TimeGroup times;
            for (int32_t code = 33; code < 256; ++code) {
                if (code >= 127 && code < 161) continue;
                if (o.code != 0 && code != o.code) continue;
                const char text[2] = {static_cast<char>(code), 0};
                t.text->setText(text);
                for (int32_t mitre = 0; mitre < 2; ++mitre)
                    t.check(mitre,
                            std::string(font) + " \"" + name + "\" code " + std::to_string(code) + " mitre " +
                                std::to_string(mitre),
                            tally[mitre], o, times, [&t, code] {
                                const char again[2] = {static_cast<char>(code), 0};
                                t.text->setText(again);
                            });
            }
            for (int32_t mitre = 0; mitre < 2; ++mitre) {
                print(font, name, mitre, tally[mitre]);
                unclean += tally[mitre].unclean;
            }
            closeGroup(times, std::string(font) + " \"" + name + "\" times", *o.found);
        }
    return unclean;
}

int64_t sweepEdges(const Options& o, const char* fontPath, const char* line, double depth) {
    const char* font = std::strrchr(fontPath, '/') != nullptr ? std::strrchr(fontPath, '/') + 1 : fontPath;
    int64_t unclean = 0;
    Tally all[2];
    TimeGroup times;
    // Each edge's object is kept till the times are done, so that a slow build can be timed again.
    std::vector<std::unique_ptr<TextObject>> objects;
    const std::string at = std::string(font) + " depth " + depthName(depth) + " ";
    for (int32_t edge = 0; edge < edgeLibraryCount(); ++edge) {
        if (o.edge >= 0 && edge != o.edge) continue;
        objects.push_back(std::make_unique<TextObject>());
        TextObject& t = *objects.back();
        if (!t.make(fontPath)) {
            std::printf("%s: cannot be read\n", fontPath);
            return 1;
        }
        t.text->setText(line);
        t.style->setDepth(depth);
        Profile* p = createLibraryProfile(&t.scene, edge);
        if (p == nullptr) continue;
        t.style->setPerimProfile(p->name());
        for (int32_t mitre = 0; mitre < 2; ++mitre) {
            Tally tally;
            t.check(mitre, at + "line \"" + edgeLibraryName(edge) + "\" mitre " + std::to_string(mitre), tally, o,
                    times);
            if (tally.unclean > 0) print(font, edgeLibraryName(edge), mitre, tally);
            all[mitre].builds += tally.builds;
            all[mitre].unclean += tally.unclean;
            all[mitre].open += tally.open;
            all[mitre].pairs += tally.pairs;
            unclean += tally.unclean;
        }
    }
    for (int32_t mitre = 0; mitre < 2; ++mitre)
        print(font, "every library edge depth " + depthName(depth), mitre, all[mitre]);
    closeGroup(times, at + "\"" + line + "\" every library edge times", *o.found);
    return unclean;
}

// Artwork of the first versions of the program, whose header the reader does not take, as the reader tests read it:
// the body from the end of the prolog on, behind a header of its own, in a temporary file.
std::string artworkBody(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return "";
    std::string text;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    const size_t at = text.find("%%EndProlog");
    if (at == std::string::npos) return "";
    const std::string out = (std::filesystem::temp_directory_path() / "solid_sweep_art.eps").string();
    FILE* w = std::fopen(out.c_str(), "wb");
    if (w == nullptr) return "";
    const std::string body = "%!PS-Adobe-3.0\n%%EndSetup\n" + text.substr(at);
    std::fwrite(body.data(), 1, body.size(), w);
    std::fclose(w);
    return out;
}

int64_t sweepArt(const char* path, const Options& o) {
    const char* file = std::strrchr(path, '/') != nullptr ? std::strrchr(path, '/') + 1 : path;
    int64_t unclean = 0;
    for (int32_t bevel = 0; bevel < 3; ++bevel) {
        SceneX scene;
        IllustratorReader reader(&scene);
        reader.setFile(path);
        if (!reader.parse(false, nullptr, false, false) || reader.profiles().empty()) {
            const std::string body = artworkBody(path);
            reader.setFile(body.c_str());
            if (body.empty() || !reader.parse(false, nullptr, false, false) || reader.profiles().empty()) {
                std::printf("%s: cannot be read\n", path);
                return 1;
            }
        }
        auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
        style->setDepth(kDepth);
        std::string name = "Bevel, Medium";
        if (bevel == 0) {
            createLibraryProfile(&scene, findLibraryProfile(name.c_str()));
            style->setPerimProfile(name.c_str());
        }
        Tally tally[2];
        TimeGroup times;
        int32_t index = 0;
        for (const auto& entry : reader.profiles()) {
            if (entry.profile == nullptr) continue;
            auto* object = new ObjectX(&scene, ("object" + std::to_string(index)).c_str());
            object->setFace(entry.profile->name());
            object->setStyle(style->name());
            ObjectXStyle* used = style;
            PolyMesh* flat = nullptr;
            {
                DiagnosticsCapture capture;
                flat = object->getMesh(1, nullptr);
            }
            if (flat == nullptr || flat->vertexCount() == 0) continue;
            double lo = flat->getVertex(0).y, hi = lo, left = flat->getVertex(0).x;
            for (int32_t i = 0; i < flat->vertexCount(); ++i) {
                lo = std::min(lo, flat->getVertex(i).y);
                hi = std::max(hi, flat->getVertex(i).y);
                left = std::min(left, flat->getVertex(i).x);
            }
            char at[64];
            std::snprintf(at, sizeof at, " at x %.1f y %.1f", left, lo);
            if (bevel > 0) {
                // The round bevel in hundredths of the depth, from the height of the object's outlines.
                const double percent = bevel == 1 ? 2 : 6;
                const std::string edge = "round" + std::to_string(index);
                auto* p = new ProfileI(&scene, edge.c_str());
                roundBevel(*p->sourceCurves(), percent / 100 * (hi - lo) / kDepth * 100);
                auto* own = new ObjectXStyle(&scene, ("style" + std::to_string(index)).c_str(), ObjectXStyle::kAllParts);
                own->setDepth(kDepth);
                own->setPerimProfile(edge.c_str());
                object->setStyle(own->name());
                used = own;
                name = "round " + std::to_string(static_cast<int>(percent)) + " %";
            }
            for (int32_t mitre = 0; mitre < 2; ++mitre) {
                TextObject t;
                t.style = used;
                t.object = object;
                t.check(mitre,
                        std::string(file) + " \"" + name + "\" object " + std::to_string(index) + at + " mitre " +
                            std::to_string(mitre),
                        tally[mitre], o, times);
            }
            ++index;
        }
        for (int32_t mitre = 0; mitre < 2; ++mitre) {
            print(file, name, mitre, tally[mitre]);
            unclean += tally[mitre].unclean;
        }
        // The objects' own times: each object and its style outlive the group, but not the TextObject that built
        // it, so their builds are not timed again.
        for (Timed& t : times.builds) t.again = nullptr;
        closeGroup(times, std::string(file) + " \"" + name + "\" times", *o.found);
    }
    return unclean;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    Findings found;
    o.found = &found;
    std::string part;
    std::vector<const char*> fonts;
    const char* edgeName = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0 && i + 1 < argc) {
            o.list = std::fopen(argv[++i], "w");
            if (o.list == nullptr) {
                std::fprintf(stderr, "solid_sweep: cannot write %s\n", argv[i]);
                return 2;
            }
        } else if ((std::strcmp(argv[i], "--obj") == 0 || std::strcmp(argv[i], "--obj-all") == 0) && i + 1 < argc) {
            o.objAll = std::strcmp(argv[i], "--obj-all") == 0;
            o.objDir = argv[++i];
        } else if (std::strcmp(argv[i], "--code") == 0 && i + 1 < argc) {
            o.code = std::atoi(argv[++i]);
            if (o.code < 33 || o.code > 255) {
                std::fprintf(stderr, "solid_sweep: --code takes a character code from 33 to 255\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--depth") == 0 && i + 1 < argc) {
            o.depth = std::atof(argv[++i]);
            if (!(o.depth > 0 && o.depth < 1e6)) {
                std::fprintf(stderr, "solid_sweep: the depth must be a positive number\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc) {
            o.font = argv[++i];
        } else if (std::strcmp(argv[i], "--edge") == 0 && i + 1 < argc) {
            edgeName = argv[++i];
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            o.verbose = true;
        } else if (part.empty() && (std::strcmp(argv[i], "glyphs") == 0 || std::strcmp(argv[i], "edges") == 0 ||
                                    std::strcmp(argv[i], "art") == 0)) {
            part = argv[i];
        } else if (part == "glyphs" || part == "art" || (part == "edges" && fonts.size() < 2)) {
            fonts.push_back(argv[i]);
        } else {
            std::fprintf(stderr, "usage: solid_sweep [--list FILE] [--verbose] [--obj|--obj-all DIR] [--code N] "
                                 "[--depth D] [--font FONT] [--edge NAME] [glyphs [FONT...] | edges [TEXT [DEPTH]] | "
                                 "art FILE...]\n");
            return 2;
        }
    }
    registerShapeClasses();
    if (edgeLibraryScene() == nullptr && loadEdgeLibrary() != 0) {
        std::fprintf(stderr, "solid_sweep: the edge library does not load\n");
        return 2;
    }
    if (edgeName != nullptr) {
        // By its exact name: a name the library lacks is an error, not the default edge.
        for (int32_t e = 0; e < edgeLibraryCount() && o.edge < 0; ++e)
            if (std::strcmp(edgeLibraryName(e), edgeName) == 0) o.edge = e;
        if (o.edge < 0) {
            std::fprintf(stderr, "solid_sweep: no library edge is named '%s'\n", edgeName);
            return 2;
        }
    }
    if (fonts.empty() && (part.empty() || part == "glyphs"))
        for (const char* f : kFonts)
            if (std::filesystem::exists(f)) fonts.push_back(f);
    int64_t unclean = 0;
    if (part == "art") {
        for (const char* f : fonts) unclean += sweepArt(f, o);
    } else {
        if (part == "edges" || part.empty()) {
            std::vector<double> depths = depthsOf(o);
            // Only `edges TEXT DEPTH` names a depth here: a run of every part has filled the list with faces.
            if (part == "edges" && fonts.size() > 1) {
                depths = {std::atof(fonts[1])};
                if (!(depths[0] > 0 && depths[0] < 1e6)) {
                    std::fprintf(stderr, "solid_sweep: the depth must be a positive number\n");
                    return 2;
                }
            }
            const char* line = part == "edges" && !fonts.empty() ? fonts[0] : kLine;
            std::vector<const char*> faces(std::begin(kEdgeFonts), std::end(kEdgeFonts));
            if (o.font != nullptr) faces = {o.font};
            for (const char* face : faces)
                for (const double depth : depths) unclean += sweepEdges(o, face, line, depth);
            if (part == "edges") fonts.clear();
        }
        for (const char* f : fonts) unclean += sweepGlyphs(f, o);
    }
    if (o.list != nullptr) std::fclose(o.list);
    // The slowest builds of the run against their groups' medians.
    std::sort(found.slowest.begin(), found.slowest.end(),
              [](const Slow& a, const Slow& b) { return a.ratio() > b.ratio(); });
    std::printf("slowest builds against their face's median at their bevel and depth:\n");
    for (size_t k = 0; k < found.slowest.size() && k < 12; ++k)
        std::printf("  %6.1fx %9.3f ms (median %7.3f ms) %s\n", found.slowest[k].ratio(), found.slowest[k].ms,
                    found.slowest[k].median, found.slowest[k].what.c_str());
    std::printf("%lld builds not clean, %lld open, %lld slow (over %gx their median)\n",
                static_cast<long long>(unclean), static_cast<long long>(found.open), static_cast<long long>(found.slow),
                kSlowRatio);
    return unclean == 0 && found.slow == 0 ? 0 : 1;
}
