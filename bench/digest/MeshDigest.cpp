// mesh_digest: one hash over the meshes the build makes from a fixed, broad set of inputs, for changes that must not
// alter any mesh (a speed-up, a restructuring of the loop kernel). Run it before and after: the same hashes mean the
// same meshes, bit for bit. Each group has its own hash so that a difference says where to look.
//
//   build-rel/mesh_digest            prints the groups' hashes and the whole one
//   build-rel/mesh_digest --quick    a tenth of the random inputs
//   build-rel/mesh_digest --list FILE                 also one line per build: its group, number and mesh hash
//   build-rel/mesh_digest --obj DIR [--only FILE]     also each build (or each one named in FILE, one "group number"
//                                                     a line, as the list names them) as an OBJ file in DIR
//
// Two runs' lists tell which builds a change altered, and the OBJ files let an outside checker look at just those.
//
// The groups: text in three fonts with every edge of the library and both mitre methods; Illustrator artwork from
// tests/data and generated; random face loops through the whole build (as the mesh-build fuzz target makes them);
// random rings through the outline offset. All randomness comes from a fixed seed.
#include "bench/shapes/ArtworkGenerator.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/build/FaceLoops.h"
#include "shapes/build/MeshBuild.h"
#include "shapes/build/SingleProfileStyle.h"
#include "shapes/build/TangentFrames.h"
#include "shapes/illustrator/IllustratorReader.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/loops/OutlineNormals.h"
#include "shapes/loops/OutlineOffset.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qx;

// FNV-1a over the exact bits of what is fed in.
class Digest {
public:
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ull;
    }
    void i32(int32_t v) { bytes(&v, sizeof v); }
    void f64(double v) { bytes(&v, sizeof v); }
    void point(const Point2& p) {
        f64(p.x);
        f64(p.y);
    }
    void vec(const Vector3& v) {
        f64(v.x);
        f64(v.y);
        f64(v.z);
    }
    void mesh(const PolyMesh* m) {
        if (m == nullptr) {
            i32(-1);
            return;
        }
        i32(m->vertexCount());
        for (int32_t i = 0; i < m->vertexCount(); ++i) vec(m->getVertex(i));
        i32(m->normalCount());
        for (int32_t i = 0; i < m->normalCount(); ++i) vec(m->getNormal(i));
        i32(m->uvCount());
        for (int32_t i = 0; i < m->uvCount(); ++i) vec(m->getUV(i));
        i32(m->polygonCount());
        for (int32_t i = 0; i < m->polygonCount(); ++i) {
            const PolyMesh::Polygon& p = m->polygon(i);
            i32(p.kind());
            i32(p.section);
            i32(p.count());
            for (int32_t k = 0; k < p.count(); ++k) {
                i32(p.vertexList()[k]);
                i32(p.normalList() != nullptr ? p.normalList()[k] : -2);
                i32(p.uvList() != nullptr ? p.uvList()[k] : -2);
            }
        }
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

// Where each build is listed and written, besides the group hashes.
struct Listing {
    FILE* list = nullptr;
    std::string objDir;
    std::set<std::string> only; // the builds written as OBJ files; every one when empty
};
Listing gListing;

// One build of a group, its meshes in turn (the random group's caps, then its sides). Writes its list line, and its
// OBJ file when it is asked for.
void listBuild(const char* group, int32_t index, std::initializer_list<const PolyMesh*> meshes) {
    if (gListing.list == nullptr && gListing.objDir.empty()) return;
    const std::string name = std::string(group) + " " + std::to_string(index);
    if (gListing.list != nullptr) {
        Digest d;
        for (const PolyMesh* m : meshes) d.mesh(m);
        std::fprintf(gListing.list, "%s %016llx\n", name.c_str(), static_cast<unsigned long long>(d.value()));
    }
    if (gListing.objDir.empty() || (!gListing.only.empty() && gListing.only.count(name) == 0)) return;
    const std::string path = gListing.objDir + "/" + group + "_" + std::to_string(index) + ".obj";
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        std::fprintf(stderr, "mesh_digest: cannot write %s\n", path.c_str());
        return;
    }
    int32_t base = 1;
    for (const PolyMesh* m : meshes) {
        if (m == nullptr) continue;
        for (int32_t i = 0; i < m->vertexCount(); ++i) {
            const Vector3& v = m->getVertex(i);
            std::fprintf(f, "v %.17g %.17g %.17g\n", v.x, v.y, v.z);
        }
        for (int32_t i = 0; i < m->polygonCount(); ++i) {
            const PolyMesh::Polygon& p = m->polygon(i);
            if (p.kind() != kPolygonFace || p.count() < 3) continue;
            std::fputc('f', f);
            for (int32_t k = 0; k < p.count(); ++k) std::fprintf(f, " %d", p.vertexList()[k] + base);
            std::fputc('\n', f);
        }
        base += m->vertexCount();
    }
    std::fclose(f);
}

struct Random {
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint64_t>(n)); }
};

// Builds object's mesh with the style's edge set to each library edge (and none) and both mitre methods.
void everyEdge(Digest& d, ObjectXStyle* style, ObjectX* object, int32_t& builds) {
    for (int32_t e = -1; e < edgeLibraryCount(); ++e) {
        style->setPerimProfile(e < 0 ? "" : edgeLibraryName(e));
        for (int32_t mitre = 0; mitre < 2; ++mitre) {
            style->setMitreMethod(mitre);
            object->setFlags(ObjectX::kRebuildForced);
            const PolyMesh* mesh = object->getMesh(1, nullptr);
            d.mesh(mesh);
            listBuild("text", builds, {mesh});
            ++builds;
        }
    }
}

uint64_t textGroup(int32_t& builds) {
    const char* const fonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                 "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb"};
    const char* const lines[] = {"Quendrix", "@&%8gBR", "Wave 2026\nfio"};
    Digest d;
    for (const char* font : fonts) {
        for (const char* line : lines) {
            SceneX scene;
            auto* text = new ProfileT(&scene, "text");
            if (text->setFont(font, -1) != 0) {
                std::fprintf(stderr, "mesh_digest: cannot load %s\n", font);
                d.i32(-3);
                continue;
            }
            text->setText(line);
            for (int32_t e = 0; e < edgeLibraryCount(); ++e) createLibraryProfile(&scene, e);
            auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
            style->setDepth(20);
            auto* object = new ObjectX(&scene, "object");
            object->setFace("text");
            object->setStyle("style");
            everyEdge(d, style, object, builds);
        }
    }
    return d.value();
}

void artworkFile(Digest& d, const std::string& path, int32_t& builds) {
    SceneX scene;
    IllustratorReader reader(&scene);
    reader.setFile(path.c_str());
    if (!reader.parse(true, nullptr, false, false) || reader.profiles().empty()) {
        std::fprintf(stderr, "mesh_digest: cannot read %s\n", path.c_str());
        d.i32(-3);
        return;
    }
    const int32_t edges[] = {8, 20, 60};
    for (const auto& entry : reader.profiles()) {
        if (entry.profile == nullptr) continue;
        for (int32_t e : edges) {
            if (e >= edgeLibraryCount()) continue;
            createLibraryProfile(&scene, e);
        }
        auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
        style->setDepth(5);
        auto* object = new ObjectX(&scene, "object");
        object->setFace(entry.profile->name());
        object->setStyle(style->name());
        for (int32_t e : edges) {
            if (e >= edgeLibraryCount()) continue;
            style->setPerimProfile(edgeLibraryName(e));
            for (int32_t mitre = 0; mitre < 2; ++mitre) {
                style->setMitreMethod(mitre);
                object->setFlags(ObjectX::kRebuildForced);
                d.mesh(object->getMesh(1, nullptr));
                ++builds;
            }
        }
    }
}

uint64_t artworkGroup(const std::string& dataDir, int32_t& builds) {
    Digest d;
    std::vector<std::string> files;
    for (const char* sub : {"illustrator", "uniconvertor"}) {
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(dataDir + "/" + sub, ec)) {
            const std::string ext = f.path().extension().string();
            if (ext == ".ai" || ext == ".eps") files.push_back(f.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) std::fprintf(stderr, "mesh_digest: no artwork under %s\n", dataDir.c_str());
    for (const std::string& f : files) artworkFile(d, f, builds);
    const std::string generated = bench::writeArtworkFile(300);
    artworkFile(d, generated, builds);
    std::error_code ec;
    std::filesystem::remove(generated, ec);
    return d.value();
}

uint64_t randomBuildGroup(int32_t count) {
    Digest d;
    Random r{1};
    for (int32_t run = 0; run < count; ++run) {
        SingleProfileStyle style;
        style.v.partMask = r.below(16);
        style.v.mitreMethod = r.below(2);
        style.v.depth = r.below(40) - 5;
        style.v.frontFaceOffset = (r.below(9) - 4) * 0.5;
        style.v.spikeAngle = r.below(4) == 0 ? 30 : 0;
        CompositeCurve2& c = style.profile.addCurve();
        Curve2& s = c.addSegment();
        s.setType(Curve2::kLinear);
        const int32_t profilePoints = 2 + r.below(5);
        for (int32_t k = 0; k < profilePoints; ++k) {
            const int32_t x = r.below(21) - 5;
            s.addPoint(Point2(x, k * 100.0 / (profilePoints - 1)));
        }
        s.updateLength();

        PolyMesh2 outlines;
        const int32_t loops = 1 + r.below(3);
        Array<Point2> pts(0, 20);
        for (int32_t l = 0; l < loops; ++l) {
            const int32_t n = 3 + r.below(12);
            pts.clear();
            for (int32_t k = 0; k < n; ++k) {
                const int32_t x = r.below(64);
                const int32_t y = r.below(64);
                pts.append(Point2(x, y));
            }
            addOutlineLoop(outlines, pts);
        }
        PolyShape2 face;
        const int32_t faceLoops = addFaceLoops(outlines, face);
        d.i32(faceLoops);
        if (faceLoops == 0) continue;
        const int32_t finished = finishFaceLoops(face, style.v.frontFaceOffset, style.v.spikeAngle, 0.1);
        d.i32(finished);
        if (finished != 0) continue;
        BuildSettings how;
        how.meshingOn = r.below(2) == 1;
        how.tile = Point2(8, 8);
        how.edgeMeshing = 2;
        PolyMesh caps, mesh;
        const int32_t built = buildCapsAndSides(face, true, style, how, caps, mesh);
        d.i32(built);
        if (built != 0) continue;
        d.mesh(&caps);
        d.mesh(&mesh);
        listBuild("random", run, {&caps, &mesh});
        Array<Vector3> T(0, 10), B(0, 10);
        computeTangents(mesh, T, B);
        for (const Vector3& t : T) d.vec(t);
        for (const Vector3& b : B) d.vec(b);
    }
    return d.value();
}

uint64_t ringGroup(int32_t count) {
    Digest d;
    Random r{2};
    Array<Point2> P(0, 40), Q(0, 40);
    const double distances[] = {-3.0, -0.7, 0.4, 2.5};
    for (int32_t run = 0; run < count; ++run) {
        P.clear();
        const int32_t n = 3 + r.below(28);
        // Half the rings are star-like around a centre, so that most are simple; the rest are anything.
        const bool star = r.below(2) == 0;
        for (int32_t k = 0; k < n; ++k) {
            if (star) {
                const double a = 6.283185307179586 * k / n;
                const double radius = 5 + r.below(30);
                P.append(Point2(32 + radius * std::cos(a), 32 + radius * std::sin(a)));
            } else {
                const int32_t x = r.below(64);
                const int32_t y = r.below(64);
                P.append(Point2(x, y));
            }
        }
        for (double dist : distances) {
            Q.clear();
            d.i32(offsetOutline(P, dist, Q));
            for (const Point2& q : Q) d.point(q);
            Q.clear();
            d.i32(offsetOutline2(P, dist, Q));
            for (const Point2& q : Q) d.point(q);
        }
    }
    return d.value();
}

} // namespace

int main(int argc, char** argv) {
    bool quick = false;
    std::string dataDir = QX_SOURCE_DIR "/tests/data";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (std::strcmp(argv[i], "--list") == 0 && i + 1 < argc) {
            gListing.list = std::fopen(argv[++i], "w");
            if (gListing.list == nullptr) {
                std::fprintf(stderr, "mesh_digest: cannot write %s\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--obj") == 0 && i + 1 < argc) {
            gListing.objDir = argv[++i];
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            FILE* f = std::fopen(argv[++i], "r");
            if (f == nullptr) {
                std::fprintf(stderr, "mesh_digest: cannot read %s\n", argv[i]);
                return 2;
            }
            char line[256];
            while (std::fgets(line, sizeof line, f) != nullptr) {
                std::string name(line);
                while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
                if (!name.empty()) gListing.only.insert(name);
            }
            std::fclose(f);
        } else {
            std::fprintf(stderr, "usage: mesh_digest [--quick] [--data DIR] [--list FILE] [--obj DIR [--only FILE]]\n");
            return 2;
        }
    }
    registerShapeClasses();
    if (edgeLibraryScene() == nullptr && loadEdgeLibrary() != 0) {
        std::fprintf(stderr, "mesh_digest: the edge library does not load\n");
        return 1;
    }
    DiagnosticsSilencer quiet;
    int32_t textBuilds = 0, artBuilds = 0;
    const uint64_t text = textGroup(textBuilds);
    const uint64_t art = artworkGroup(dataDir, artBuilds);
    const int32_t randomBuilds = quick ? 30 : 300;
    const int32_t rings = quick ? 2000 : 20000;
    const uint64_t build = randomBuildGroup(randomBuilds);
    const uint64_t ring = ringGroup(rings);
    Digest all;
    for (uint64_t h : {text, art, build, ring}) all.bytes(&h, sizeof h);
    std::printf("text     %5d builds  %016llx\n", textBuilds, static_cast<unsigned long long>(text));
    std::printf("artwork  %5d builds  %016llx\n", artBuilds, static_cast<unsigned long long>(art));
    std::printf("random   %5d builds  %016llx\n", randomBuilds, static_cast<unsigned long long>(build));
    std::printf("rings    %5d rings   %016llx\n", rings, static_cast<unsigned long long>(ring));
    std::printf("all                    %016llx\n", static_cast<unsigned long long>(all.value()));
    if (gListing.list != nullptr) std::fclose(gListing.list);
    return 0;
}
