// Text to mesh, end to end: real glyphs laid out by a text profile, extruded 20 deep with a round bevel of the edge
// library, at draft and best quality.
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/profile/ProfileL.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/fonts/FontFile.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/shapes/build/BuildFixtures.h"
#include "tests/shapes/fonts/FontTestSupport.h"
#include "tests/shapes/loops/LoopFixtures.h"
#include "tests/shapes/text/TextTestSupport.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace qx {
namespace {

constexpr double kDepth = 20;
constexpr const char* kBevel = "Round Edges, Small";

class TextMesh : public test::WithEdgeLibrary {
protected:
    // The text object of a scene: profile "text", the library bevel, style "style" and object "object".
    ObjectX* makeObject(SceneX& scene, const std::string& fontPath, const char* text) {
        auto* profile = new ProfileT(&scene, "text");
        if (profile->setFont(fontPath.c_str(), -1) != 0) return nullptr;
        profile->setText(text);
        if (createLibraryProfile(&scene, findLibraryProfile(kBevel)) == nullptr) return nullptr;
        auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
        style->setPerimProfile(kBevel);
        style->setDepth(kDepth);
        style->setMitreMethod(1);
        auto* object = new ObjectX(&scene, "object");
        object->setFace("text");
        object->setStyle("style");
        return object;
    }
};

// The absolute area of the outline set with holes subtracted: the glyph contours run one way and their holes the
// other, and the contours of one text never overlap.
double outlineArea(const PolyMesh2& outlines) {
    double sum = 0;
    for (int32_t i = 0; i < outlines.polygonCount(); ++i) {
        const Array<int32_t>& v = outlines.polygon(i).vertexList;
        for (int32_t k = 0; k < v.count(); ++k)
            sum += outlines.getVertex(v[k]).cross(outlines.getVertex(v[(k + 1) % v.count()]));
    }
    return std::fabs(sum * 0.5);
}

// Whether the polygon, projected onto z, turns one way only.
bool convexInPlane(const PolyMesh& mesh, const PolyMesh::Polygon& p) {
    int32_t sign = 0;
    for (int32_t k = 0; k < p.count(); ++k) {
        const Vector3& a = mesh.getVertex(p.vertexList()[k]);
        const Vector3& b = mesh.getVertex(p.vertexList()[(k + 1) % p.count()]);
        const Vector3& c = mesh.getVertex(p.vertexList()[(k + 2) % p.count()]);
        const double turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (std::fabs(turn) < 1e-9) continue;
        const int32_t s = turn > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

bool inPlane(const PolyMesh& mesh, const PolyMesh::Polygon& p, double z) {
    for (int32_t k = 0; k < p.count(); ++k)
        if (std::fabs(mesh.getVertex(p.vertexList()[k]).z - z) > 1e-9) return false;
    return true;
}

PolyMesh* quietMesh(ObjectX& object, int32_t quality) {
    DiagnosticsCapture capture;
    PolyMesh* mesh = object.getMesh(quality, nullptr);
    return mesh;
}

TEST_F(TextMesh, HelloWorld) {
    const std::string font = installedFont("dejavu/DejaVuSans.ttf");
    if (font.empty()) GTEST_FAIL() << kMissingDejaVu;
    SceneX scene;
    ObjectX* object = makeObject(scene, font, "Hello World");
    ASSERT_NE(object, nullptr);
    for (int32_t quality : {0, 1}) {
        PolyMesh* mesh = quietMesh(*object, quality);
        ASSERT_NE(mesh, nullptr) << quality;
        ASSERT_GT(mesh->polygonCount(), 0) << quality;
        Box3 box;
        for (int32_t i = 0; i < mesh->vertexCount(); ++i) box.extend(mesh->getVertex(i));
        EXPECT_GE(box.z.min, -kDepth - 1e-9) << quality;
        EXPECT_LE(box.z.max, 1e-9) << quality;

        for (int32_t i = 0; i < mesh->polygonCount(); ++i) ASSERT_EQ(mesh->polygon(i).kind(), 0) << quality;

        // The caps as they were cut into convex pieces; the front one lies in the plane z = 0.
        const PolyMesh& caps = object->capMesh();
        int32_t frontPieces = 0;
        for (int32_t i = 0; i < caps.polygonCount(); ++i) {
            const PolyMesh::Polygon& p = caps.polygon(i);
            EXPECT_LE(p.count(), 256) << quality;
            EXPECT_TRUE(convexInPlane(caps, p)) << quality << " piece " << i;
            if (inPlane(caps, p, 0)) ++frontPieces;
        }
        EXPECT_GT(frontPieces, 0) << quality;
    }
}

TEST_F(TextMesh, FrontCapCoversTheGlyphs) {
    const std::string font = installedFont("dejavu/DejaVuSans.ttf");
    if (font.empty()) GTEST_FAIL() << kMissingDejaVu;
    SceneX scene;
    ObjectX* object = makeObject(scene, font, "Hello World");
    ASSERT_NE(object, nullptr);
    for (int32_t quality : {0, 1}) {
        ASSERT_NE(quietMesh(*object, quality), nullptr) << quality;
        const double step = (quality == 1 ? object->flatRender() : object->flatPreview()) * 0.5;
        const PolyMesh2* outlines = scene.findProfile("text")->getCurves(step, object->hardShadingAngle(), nullptr);
        ASSERT_NE(outlines, nullptr);
        const double area = outlineArea(*outlines);
        EXPECT_NEAR(test::capArea(object->capMesh(), 0), area, 1e-6 * area) << quality;
    }
}

// The glyph lines of scene text for a glyph of straight closed contours, in font units scaled by scale.
std::string glyphLines(int32_t code, double advance, const looptest::Rings& rings, double scale) {
    std::string out =
        "ip " + std::to_string(code) + " " + std::to_string(advance) + " 0 " + std::to_string(rings.size()) + "\n";
    for (const looptest::Ring& ring : rings) {
        out += "cc 1 1\nc 4 0 " + std::to_string(ring.size()) + "\n";
        for (size_t i = 0; i < ring.size(); ++i)
            out += "p " + std::to_string(i) + " " + std::to_string(ring[i].x * scale) + " " +
                   std::to_string(ring[i].y * scale) + "\n";
    }
    return out;
}

struct OverlapCase {
    const char* font;
    const char* text;
    double kerning;      // between every two letters, in eM widths; negative pushes them together
    const char* fixture; // the glyph of code 1, or none
};

// Letters whose glyph parts overlap, touch or cross. Runs flattened by FreeType (the loop kernel's fixtures) reach the
// profile as one stored glyph, the way a scene written elsewhere carries its glyphs.
const OverlapCase kOverlapCases[] = {
    {"dejavu/DejaVuSans.ttf", "\xC7 \xC5", 0, nullptr},
    {"dejavu/DejaVuSans-Bold.ttf", "TY", -0.1, nullptr},
    {"dejavu/DejaVuSans-Bold.ttf", "\x01", 0, "dejavu-sans-bold-TY.txt"},
    {"dejavu/DejaVuSans.ttf", "\x01", 0, "dejavu-sans-accented.txt"},
};

// The text extruded with straight sides, caps uncut by the tile grid (whose cuts leave corners on cap edges that the
// sides do not share); null when the font is missing.
ObjectX* straightTextObject(SceneX& scene, const OverlapCase& c) {
    const std::string path = installedFont(c.font);
    if (path.empty()) return nullptr;
    auto* profile = new ProfileT(&scene, "text");
    if (profile->setFont(path.c_str(), -1) != 0) return nullptr;
    if (c.fixture != nullptr) {
        FontFile font(path.c_str(), -1);
        const double scale = 100.0 / font.bboxHeight();
        test::MemorySceneStream in(nullptr,
                                   glyphLines(1, 100, looptest::readLoopFixture(c.fixture), scale) + "end ProfileT\n");
        if (in.runCommandLoop(*profile) != 0) return nullptr;
    }
    profile->setText(c.text);
    std::vector<double> kerning(std::strlen(c.text), c.kerning);
    profile->setKerning(kerning.data(), static_cast<int32_t>(kerning.size()));
    // An edge profile drawn by hand: straight sides from the front to the back.
    auto* edge = new ProfileL(&scene, "straight");
    test::straightProfile(*edge->sourceCurves());
    auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
    style->setPerimProfile("straight");
    style->setDepth(kDepth);
    style->setMitreMethod(1);
    auto* object = new ObjectX(&scene, "object");
    object->setFace("text");
    object->setStyle("style");
    object->setDraftTileResolution(Point2(1000, 1000));
    object->setBestTileResolution(Point2(1000, 1000));
    return object;
}

TEST_F(TextMesh, PlainTextGivesAClosedMesh) {
    SceneX scene;
    ObjectX* object = straightTextObject(scene, {"dejavu/DejaVuSans.ttf", "Hello World", 0, nullptr});
    if (object == nullptr) GTEST_FAIL() << kMissingDejaVu;
    for (int32_t quality : {0, 1}) {
        PolyMesh* mesh = quietMesh(*object, quality);
        ASSERT_NE(mesh, nullptr) << quality;
        EXPECT_TRUE(test::closedByPositions(*mesh)) << quality;
    }
}

TEST_F(TextMesh, OverlappingGlyphsBuildMeshesOfFaces) {
    qx::test::eachCase(kOverlapCases, [&](const OverlapCase& c) {
        SceneX scene;
        ObjectX* object = straightTextObject(scene, c);
        if (object == nullptr) {
            ADD_FAILURE() << "no text object in " << c.font << ": " << kSetupInstallsFonts;
            return;
        }
        for (int32_t quality : {0, 1}) {
            PolyMesh* mesh = quietMesh(*object, quality);
            ASSERT_NE(mesh, nullptr) << c.font << " " << quality;
            ASSERT_GT(mesh->polygonCount(), 0);
            for (int32_t i = 0; i < mesh->polygonCount(); ++i) ASSERT_EQ(mesh->polygon(i).kind(), 0);
            for (int32_t i = 0; i < mesh->vertexCount(); ++i) {
                ASSERT_GE(mesh->getVertex(i).z, -kDepth - 1e-9);
                ASSERT_LE(mesh->getVertex(i).z, 1e-9);
            }
        }
    });
}

TEST_F(TextMesh, OverlappingGlyphsGiveClosedMeshes) {
    qx::test::eachCase(kOverlapCases, [&](const OverlapCase& c) {
        SceneX scene;
        ObjectX* object = straightTextObject(scene, c);
        if (object == nullptr) {
            ADD_FAILURE() << "no text object in " << c.font << ": " << kSetupInstallsFonts;
            return;
        }
        for (int32_t quality : {0, 1}) {
            PolyMesh* mesh = quietMesh(*object, quality);
            ASSERT_NE(mesh, nullptr);
            EXPECT_TRUE(test::closedByPositions(*mesh)) << c.font << " " << (c.fixture ? c.fixture : "") << quality;
        }
    });
}

} // namespace
} // namespace qx
