// Mesh-build figures: an extruded object whose face is a line of glyphs, each glyph curve taken as 20 points, built
// at best quality with a round bevel; the time per build and the triangles it makes. A base for later comparisons of
// the build's stages.
#include "scene/doc/SceneX.h"
#include "scene/profile/Profile.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/fonts/ConvertGlyphOutline.h"
#include "shapes/fonts/FontFile.h"
#include "shapes/loops/OutlineNormals.h"
#include "shapes/object/ObjectX.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using namespace qx;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kText = "The quick brown fox jumps over the lazy dog";
constexpr int32_t kPointsPerCurve = 20;

// A profile answering with an outline set made once.
class FixedProfile : public Profile {
public:
    FixedProfile(SceneInterface* owner, const char* name) : Profile(owner, name) {}
    Registry& keywordTable() override {
        static Registry t;
        return t;
    }
    const char* className() const override { return "ProfileI"; }
    void markChanged() override {}
    uint32_t stamp() override { return stamp_; }
    void touch() override { ++stamp_; }
    InputProfile2* sourceCurves() override { return &curves; }
    const PolyMesh2* getOutlines(double flat, double crease, uint32_t* stampOut) override {
        if (outlines.polygonCount() > 0) {
            if (stampOut != nullptr) *stampOut = stamp_;
            return &outlines;
        }
        return cache.get(curves, flat, crease, stamp_, stampOut);
    }
    Box2 bounds() override { return outlineBounds(outlines); }

    PolyMesh2 outlines;
    InputProfile2 curves;
    OutlineCache cache;
    uint32_t stamp_ = 1;
};

// Every contour of the text's glyphs, each curve segment sampled at kPointsPerCurve points; false without the font.
bool glyphOutlines(PolyMesh2& out) {
    if (!std::filesystem::exists(kFont)) return false;
    FontFile font(kFont, 0);
    if (font.failed() || font.bboxHeight() <= 0) return false;
    const float scale = 100.0f / static_cast<float>(font.bboxHeight());
    double x = 0;
    Array<Point2> pts(0, 100), normals(0, 100);
    for (const char* c = kText; *c != 0; ++c) {
        const GlyphOutline* g = font.glyph(static_cast<unsigned char>(*c));
        if (g == nullptr) continue;
        InputProfile2 profile;
        convertGlyphOutline(font, *g, profile, scale);
        for (int32_t i = 0; i < profile.curveCount(); ++i) {
            const CompositeCurve2& curve = profile.curve(i);
            pts.clear();
            for (int32_t s = 0; s < curve.segmentCount(); ++s) {
                const Curve2& seg = curve.segment(s);
                for (int32_t k = 0; k < kPointsPerCurve; ++k) {
                    Point2 p = seg.evaluate(static_cast<double>(k) / kPointsPerCurve, nullptr);
                    p.x += x;
                    if (pts.count() == 0 || Point2::distanceSquared(p, *pts.fromEnd(0)) > 1e-8) pts.append(p);
                }
            }
            if (pts.count() < 3) continue;
            computeLoopNormals(pts, normals);
            std::vector<int32_t> ids;
            for (int32_t k = 0; k < pts.count(); ++k) {
                ids.push_back(out.addVertex(pts[k]));
                out.addNormal(normals[k]);
            }
            out.addPolygon(0, 0, pts.count(), ids.data(), 0, nullptr, pts.count(), ids.data());
        }
        x += g->advance * scale;
    }
    return out.polygonCount() > 0;
}

// A quarter-round bevel: out by 5 % of the depth over the first fifth, straight on, and back in over the last fifth.
void roundBevel(InputProfile2& p) {
    CompositeCurve2& c = p.addCurve();
    Curve2& s = c.addSegment();
    s.setType(Curve2::kLinear);
    for (int32_t k = 0; k <= 8; ++k) {
        double a = M_PI / 2 * k / 8;
        s.addPoint(Point2(5 * std::sin(a), 20 * (1 - std::cos(a))));
    }
    for (int32_t k = 0; k <= 8; ++k) {
        double a = M_PI / 2 * k / 8;
        s.addPoint(Point2(5 * std::cos(a), 80 + 20 * std::sin(a)));
    }
    s.updateLength();
}

void BM_GlyphObjectBestQuality(benchmark::State& state) {
    SceneX scene;
    auto* face = new FixedProfile(&scene, "face");
    if (!glyphOutlines(face->outlines)) {
        state.SkipWithError("font not installed");
        return;
    }
    auto* bevel = new FixedProfile(&scene, "bevel");
    roundBevel(bevel->curves);
    auto* style = new ObjectXStyle(&scene, "style", 15);
    style->setPerimProfile("bevel");
    style->setDepth(20);
    style->setMitreMethod(static_cast<int32_t>(state.range(0)));
    auto* object = new ObjectX(&scene, "object");
    object->setFace("face");
    object->setStyle("style");

    int64_t triangles = 0;
    // The build's diagnostics would drown the figures: standard output goes to /dev/null while it runs.
    std::fflush(stdout);
    const int saved = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, 1);
    for (auto _ : state) {
        object->setFlags(ObjectX::kRebuildForced);
        PolyMesh* mesh = object->getMesh(1, nullptr);
        triangles = 0;
        if (mesh != nullptr)
            for (int32_t i = 0; i < mesh->polygonCount(); ++i) triangles += mesh->polygon(i).count() - 2;
        benchmark::DoNotOptimize(mesh);
    }
    std::fflush(stdout);
    if (saved >= 0) dup2(saved, 1);
    for (int fd : {saved, devNull})
        if (fd >= 0) close(fd);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["facePoints"] = face->outlines.vertexCount();
}
BENCHMARK(BM_GlyphObjectBestQuality)->Arg(0)->Arg(1)->ArgName("complexMitre")->Unit(benchmark::kMillisecond);

} // namespace
