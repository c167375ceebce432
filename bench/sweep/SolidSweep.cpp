// solid_sweep: how many built solids have walls crossing inside one solid, over whole fonts and the whole edge
// library. Each glyph is built on its own, 24 deep, with a round bevel of 2 % and of 6 % of the font's line height and
// with "Bevel, Medium"; each library edge is built on a line of text. Every build is checked with exact
// predicates (the tests' solid check) and a line is printed per font, edge and mitre method: how many builds are not
// clean (open, wound both ways, no volume, or walls of one solid crossing) and how many crossing pairs they hold.
//
//   build-rel/solid_sweep                         every part, every installed face of the sweep
//   build-rel/solid_sweep glyphs FONT...          only the glyph part, for the fonts named (paths)
//   build-rel/solid_sweep edges                   only the library edges on the line of text
//   build-rel/solid_sweep edges TEXT [DEPTH]      the library edges on another text, at another depth
//   build-rel/solid_sweep --font FONT edges ...   the library edges in another font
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
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace qx;

constexpr double kDepth = 24;
const char* const kLine = "Hello World Quendrix 3D";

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
        i32(p.kind);
        i32(p.count);
        for (int32_t k = 0; k < p.count; ++k) i32(p.vertexList[k]);
    }
    return h;
}

struct Tally {
    int32_t builds = 0, unclean = 0, open = 0;
    int64_t pairs = 0;
};

struct Options {
    FILE* list = nullptr;
    bool verbose = false;
    std::string objDir;
    bool objAll = false;
    int32_t code = 0;            // only this character code in the glyph part (0: every one)
    const char* font = nullptr; // the font of the edge part (the first of the sweep's faces unless given)
};

// One text object of a scene, its edge a profile named "edge".
struct TextObject {
    SceneX scene;
    ProfileT* text = nullptr;
    ObjectXStyle* style = nullptr;
    ObjectX* object = nullptr;

    bool make(const char* font) {
        text = new ProfileT(&scene, "text");
        if (text->setFont(font, -1) != 0) return false;
        style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
        style->setDepth(kDepth);
        object = new ObjectX(&scene, "object");
        object->setFace("text");
        object->setStyle("style");
        return true;
    }

    // Builds at best quality with the mitre method and tallies the solid; what names the build in the list.
    void check(int32_t mitre, const std::string& what, Tally& t, const Options& o) {
        style->setMitreMethod(mitre);
        DiagnosticsCapture capture;
        object->setFlags(ObjectX::kRebuildForced);
        PolyMesh* mesh = object->getMesh(1, nullptr);
        if (mesh == nullptr || mesh->polygonCount() == 0) return;
        const test::SolidReport r = test::checkSolid(*mesh);
        if (r.triangles == 0) return;
        ++t.builds;
        const bool clean = r.closed() && r.volume > 0 && r.crossingWalls == 0;
        if (!clean) {
            ++t.unclean;
            t.pairs += r.crossingWalls;
            t.open += !r.closed();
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
            std::fprintf(o.list, "%s hash %016llx crossing %lld closed %d\n", what.c_str(),
                         static_cast<unsigned long long>(meshHash(*mesh)), static_cast<long long>(r.crossingWalls),
                         r.closed() ? 1 : 0);
    }
};

void print(const char* font, const std::string& edge, int32_t mitre, const Tally& t) {
    std::printf("%-34s %-22s %-7s %4d builds %4d not clean %4d open %7lld crossing pairs\n", font, edge.c_str(),
                mitre == 1 ? "complex" : "fast", t.builds, t.unclean, t.open, static_cast<long long>(t.pairs));
    std::fflush(stdout);
}

int64_t sweepGlyphs(const char* fontPath, const Options& o) {
    const char* font = std::strrchr(fontPath, '/') != nullptr ? std::strrchr(fontPath, '/') + 1 : fontPath;
    int64_t unclean = 0;
    for (int32_t bevel = 0; bevel < 3; ++bevel) {
        Tally tally[2];
        TextObject t;
        if (!t.make(fontPath)) {
            std::printf("%s: cannot be read\n", fontPath);
            return 1;
        }
        const double height = t.text->lineHeight();
        std::string name;
        if (bevel < 2) {
            const double percent = bevel == 0 ? 2 : 6;
            auto* edge = new ProfileI(&t.scene, "edge");
            roundBevel(*edge->sourceCurves(), percent / 100 * height / kDepth * 100);
            name = "round " + std::to_string(static_cast<int>(percent)) + " %";
            t.style->setPerimProfile("edge");
        } else {
            createLibraryProfile(&t.scene, findLibraryProfile("Bevel, Medium"));
            name = "Bevel, Medium";
            t.style->setPerimProfile("Bevel, Medium");
        }
        for (int32_t code = 33; code < 256; ++code) {
            if (code >= 127 && code < 161) continue;
            if (o.code != 0 && code != o.code) continue;
            const char text[2] = {static_cast<char>(code), 0};
            t.text->setText(text);
            for (int32_t mitre = 0; mitre < 2; ++mitre)
                t.check(mitre,
                        std::string(font) + " \"" + name + "\" code " + std::to_string(code) + " mitre " +
                            std::to_string(mitre),
                        tally[mitre], o);
        }
        for (int32_t mitre = 0; mitre < 2; ++mitre) {
            print(font, name, mitre, tally[mitre]);
            unclean += tally[mitre].unclean;
        }
    }
    return unclean;
}

int64_t sweepEdges(const Options& o, const char* line, double depth) {
    const char* fontPath = o.font != nullptr ? o.font : kFonts[0];
    const char* font = std::strrchr(fontPath, '/') != nullptr ? std::strrchr(fontPath, '/') + 1 : fontPath;
    int64_t unclean = 0;
    Tally all[2];
    for (int32_t edge = 0; edge < edgeLibraryCount(); ++edge) {
        TextObject t;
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
            t.check(mitre, std::string("line \"") + edgeLibraryName(edge) + "\" mitre " + std::to_string(mitre), tally,
                    o);
            if (tally.unclean > 0) print(font, edgeLibraryName(edge), mitre, tally);
            all[mitre].builds += tally.builds;
            all[mitre].unclean += tally.unclean;
            all[mitre].open += tally.open;
            all[mitre].pairs += tally.pairs;
            unclean += tally.unclean;
        }
    }
    for (int32_t mitre = 0; mitre < 2; ++mitre) print(font, "every library edge", mitre, all[mitre]);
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
                        tally[mitre], o);
            }
            ++index;
        }
        for (int32_t mitre = 0; mitre < 2; ++mitre) {
            print(file, name, mitre, tally[mitre]);
            unclean += tally[mitre].unclean;
        }
    }
    return unclean;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::string part;
    std::vector<const char*> fonts;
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
        } else if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc) {
            o.font = argv[++i];
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            o.verbose = true;
        } else if (part.empty() && (std::strcmp(argv[i], "glyphs") == 0 || std::strcmp(argv[i], "edges") == 0 ||
                                    std::strcmp(argv[i], "art") == 0)) {
            part = argv[i];
        } else if (part == "glyphs" || part == "art" || (part == "edges" && fonts.size() < 2)) {
            fonts.push_back(argv[i]);
        } else {
            std::fprintf(stderr,
                         "usage: solid_sweep [--list FILE] [--verbose] [--obj|--obj-all DIR] [--code N] [--font FONT] [glyphs [FONT...] | edges [TEXT [DEPTH]] | art "
                         "FILE...]\n");
            return 2;
        }
    }
    registerShapeClasses();
    if (edgeLibraryScene() == nullptr && loadEdgeLibrary() != 0) {
        std::fprintf(stderr, "solid_sweep: the edge library does not load\n");
        return 2;
    }
    if (fonts.empty() && (part.empty() || part == "glyphs"))
        for (const char* f : kFonts)
            if (std::filesystem::exists(f)) fonts.push_back(f);
    int64_t unclean = 0;
    if (part == "art") {
        for (const char* f : fonts) unclean += sweepArt(f, o);
        if (o.list != nullptr) std::fclose(o.list);
        std::printf("%lld builds not clean\n", static_cast<long long>(unclean));
        return unclean == 0 ? 0 : 1;
    }
    if (part == "edges") {
        const double depth = fonts.size() > 1 ? std::atof(fonts[1]) : kDepth;
        if (!(depth > 0 && depth < 1e6)) {
            std::fprintf(stderr, "solid_sweep: the depth must be a positive number\n");
            return 2;
        }
        unclean += sweepEdges(o, fonts.empty() ? kLine : fonts[0], depth);
        fonts.clear();
    } else if (part.empty()) {
        unclean += sweepEdges(o, kLine, kDepth);
    }
    if (part.empty() || part == "glyphs")
        for (const char* f : fonts) unclean += sweepGlyphs(f, o);
    if (o.list != nullptr) std::fclose(o.list);
    std::printf("%lld builds not clean\n", static_cast<long long>(unclean));
    return unclean == 0 ? 0 : 1;
}
