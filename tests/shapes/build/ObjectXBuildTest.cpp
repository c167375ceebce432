/*
 * Builds whole objects from a face outline, an edge profile and a style, and checks the mesh along
 * with what the object keeps beside it: stamps, bounds, pivot, tangent frames and build settings.
 * The fixture links the members by name, and getMesh pulls everything together on request. Most
 * cases change one input, ask for the mesh again and compare counts that can be worked out by hand
 * from a square face. The preview drawing switch lives outside the object and is shared between
 * tests, so it is reset around its use.
 */
#include "shapes/object/ObjectX.h"

#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/math/Matrix4.h"
#include "scene/profile/Profile.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/build/MeshBuild.h"
#include "shapes/build/PreviewDrawing.h"
#include "shapes/build/TangentFrames.h"
#include "tests/shapes/build/BuildFixtures.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

using namespace test;

// A profile of editable curves flattened through the common outline cache; the class name is settable so that a
// test can stand in for a text face.
class CurveProfile : public Profile {
public:
    // Only the pointer of cls is kept, so the text must outlive the profile; the string literals
    // used here do.
    CurveProfile(SceneInterface* owner, const char* name, const char* cls = "ProfileI")
        : Profile(owner, name), cls_(cls) {}
    Registry& keywordTable() override {
        static Registry t;
        return t;
    }
    const char* className() const override { return cls_; }
    void markChanged() override {}
    uint32_t stamp() override { return stamp_; }
    void touch() override { stamp_ = stamp_ + 1; }
    InputProfile2* sourceCurves() override { return &curves; }
    const PolyMesh2* getOutlines(double flat, double crease, uint32_t* stampOut) override {
        // A filled `fixed` set wins over the curves and ignores both flattening steps, which gives
        // a test exact points. With no polygon in it, the curves go through the cache, and with no
        // curves either the outline is empty.
        if (fixed.polygonCount() > 0) {
            if (stampOut != nullptr) *stampOut = stamp_;
            return &fixed;
        }
        return cache.get(curves, flat, crease, stamp_, stampOut);
    }
    Box2 bounds() override { return cache.bounds(); }

    InputProfile2 curves;
    PolyMesh2 fixed; // when set: the outline set as it stands, without flattening
    OutlineCache cache;
    uint32_t stamp_ = 1;

private:
    const char* cls_;
};

// The mesh, with the build's reports on standard output left out.
PolyMesh* quietMesh(ObjectX* o, int32_t quality) {
    DiagnosticsCapture capture;
    PolyMesh* m = o->getMesh(quality, nullptr);
    return m;
}

// A unit square face extruded 10 deep with a straight edge. The object finds its face and style by
// name, and the style its edge, so the strings in SetUp must match the names given at
// construction. The raw pointers are handles for the tests and are not deleted here.
class ObjectXBuild : public testing::Test {
protected:
    void SetUp() override {
        // The drawing mode is global state, so a value left by an earlier test would otherwise
        // choose the tiles here.
        resetPreviewDrawing();
        face = new CurveProfile(&scene, "face");
        test::addOutline(face->fixed, square(0, 0, 1));
        edge = new CurveProfile(&scene, "edge");
        straightProfile(edge->curves);
        style = new ObjectXStyle(&scene, "style", 15);
        style->setPerimProfile("edge");
        style->setDepth(10);
        object = new ObjectX(&scene, "object");
        object->setFace("face");
        object->setStyle("style");
    }
    SceneX scene;
    CurveProfile *face = nullptr, *edge = nullptr;
    ObjectXStyle* style = nullptr;
    ObjectX* object = nullptr;
};

TEST_F(ObjectXBuild, SquareExtrudedStraight) {
    DiagnosticsCapture capture;
    PolyMesh* mesh = object->getMesh(1, nullptr);
    ASSERT_NE(mesh, nullptr);
    // Caps and sides do not share vertices: 4 for each cap and 8 for the walls make 16, with 2
    // caps and 4 walls as the 6 polygons. This is also why closedness is tested by position and
    // not by vertex index.
    EXPECT_EQ(mesh->vertexCount(), 16);
    EXPECT_EQ(mesh->normalCount(), 16);
    EXPECT_EQ(mesh->uvCount(), 18);
    EXPECT_EQ(mesh->polygonCount(), 6);
    EXPECT_EQ(object->bounds().z.min, -10);
    EXPECT_EQ(object->bounds().z.max, 0);
    // There is one tangent per texture vertex, so this count follows uvCount and not vertexCount.
    EXPECT_EQ(object->tangentArray().count(), 18);
    EXPECT_FALSE(object->needsRebuild(1));
    EXPECT_TRUE(closedByPositions(*mesh));
}

// The frames are worked out on first use after each build: they are those of the mesh built last, never of the
// one before.
TEST_F(ObjectXBuild, TangentFramesFollowTheMeshBuiltLast) {
    DiagnosticsCapture capture;
    // Reading the frames in the first round puts a set in place that the second build, at another
    // depth, must replace.
    for (double depth : {10.0, 25.0}) {
        style->setDepth(depth);
        PolyMesh* mesh = object->getMesh(1, nullptr);
        ASSERT_NE(mesh, nullptr);
        Array<Vector3> T(0, 10), B(0, 10);
        // The reference is computed straight from the mesh just returned, without going through
        // the object's stored arrays.
        computeTangents(*mesh, T, B);
        const Array<Vector3>& tangents = object->tangentArray();
        const Array<Vector3>& bitangents = object->bitangentArray();
        ASSERT_EQ(tangents.count(), T.count()) << "depth " << depth;
        ASSERT_EQ(bitangents.count(), B.count()) << "depth " << depth;
        for (int32_t i = 0; i < T.count(); ++i) {
            EXPECT_EQ(tangents[i], T[i]) << "depth " << depth << " texture vertex " << i;
            EXPECT_EQ(bitangents[i], B[i]) << "depth " << depth << " texture vertex " << i;
        }
    }
}

TEST_F(ObjectXBuild, RebuildsOnlyWhatChanged) {
    ASSERT_NE(quietMesh(object, 0), nullptr);
    EXPECT_EQ(object->flags() & ObjectX::kBuiltAtBest, 0u);
    uint32_t caps = object->capsStamp();
    uint32_t stamp = object->meshStamp();
    // Quality of the last build. Asking needsRebuild with it before a step's change shows that
    // nothing is pending, so a rebuild afterwards is due to that change alone.
    int32_t built = 0;

    // The steps build on one another and their order matters: each is compared with the stamps
    // left by the step before. Edge changes renew the mesh but keep the caps, while a change of
    // caps counter, quality or face renews both. The fifth step shows that a mesh of best quality
    // does not serve a draft request.
    struct Step {
        const char* what;
        std::function<void()> change;
        int32_t quality;
        bool capsKept;
    } steps[] = {
        {"edge profile changed", [&] { edge->touch(); }, 0, true},
        {"edge counter raised", [&] { style->bumpCounter(1); }, 0, true},
        {"caps counter raised", [&] { style->bumpCounter(0); }, 0, false},
        {"best quality asked", [] {}, 1, false},
        {"draft quality again", [] {}, 0, false},
        {"face changed", [&] { face->touch(); }, 0, false},
    };
    for (const Step& s : steps) {
        EXPECT_FALSE(object->needsRebuild(built)) << s.what;
        s.change();
        EXPECT_TRUE(object->needsRebuild(s.quality)) << s.what;
        SCOPED_TRACE(s.what);
        if (quietMesh(object, s.quality) == nullptr) {
            ADD_FAILURE() << "no mesh";
            continue;
        }
        EXPECT_EQ(object->capsStamp() == caps, s.capsKept) << s.what;
        EXPECT_NE(object->meshStamp(), stamp) << s.what;
        EXPECT_EQ((object->flags() & ObjectX::kBuiltAtBest) != 0, s.quality == 1) << s.what;
        // Asks again at the quality just built. The stamps are taken after this call, so they
        // describe the state the next step starts from.
        EXPECT_EQ(object->getMesh(s.quality, nullptr)->vertexCount(), 16) << s.what;
        caps = object->capsStamp();
        stamp = object->meshStamp();
        built = s.quality;
    }
}

TEST_F(ObjectXBuild, PivotMovesToTheMiddleAndTheObjectStays) {
    object->transform().setTranslate(Vector3(5, 6, 7));
    object->transform().setRotate(Vector3(0, 30, 0));
    // Taken before the build, because the build itself moves the origin. A moved pivot under a
    // rotation would shift the object unless the translation made up for it, which is why a turned
    // object is used.
    const Matrix4 before = object->transform().matrix();
    DiagnosticsCapture capture;
    ASSERT_NE(object->getMesh(1, nullptr), nullptr);
    EXPECT_LT(Matrix4::distance3x3(object->transform().matrix(), before), 1e-9);
    EXPECT_EQ(object->transform().matrix().translation(), before.translation());
    // The middle of the bounds: half of the unit square in x and y, and half of the depth from 0
    // to -10 in z.
    const Vector3 pivot = object->transform().origin();
    EXPECT_NEAR((pivot - Vector3(0.5, 0.5, -5)).length(), 0, 1e-12);

    // A text face keeps its x and y origin.
    auto* text = new CurveProfile(&scene, "text", "ProfileT");
    test::addOutline(text->fixed, square(2, 2, 2));
    // The build before left the pivot at (0.5, 0.5, -5). For the text face x and y must come out
    // as 0, neither that old value nor the middle of the new outline; only z still goes to half
    // the depth.
    object->setFace("text");
    ASSERT_NE(object->getMesh(1, nullptr), nullptr);
    EXPECT_NEAR((object->transform().origin() - Vector3(0, 0, -5)).length(), 0, 1e-12);
}

TEST_F(ObjectXBuild, FaceWithoutLoopsGivesAnEmptyObject) {
    new CurveProfile(&scene, "blank"); // no curves: no outline
    object->setFace("blank");
    // A pivot other than zero, so that the check below shows the empty build putting it back to
    // the origin.
    object->transform().setOrigin(Vector3(1, 2, 3));
    DiagnosticsCapture capture;
    PolyMesh* mesh = object->getMesh(1, nullptr);
    EXPECT_EQ(capture.output(), "");
    // An empty face still answers with a mesh, one without vertices, and reports nothing; null is
    // not the sign of emptiness here.
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 0);
    EXPECT_EQ(object->bounds().x.min, 0);
    EXPECT_EQ(object->bounds().z.max, 0);
    EXPECT_EQ(object->transform().origin(), Vector3());
    // The edge stamps were not recorded: the next request builds again.
    EXPECT_TRUE(object->needsRebuild(1));
}

TEST_F(ObjectXBuild, PartsAndDepth) {
    // In the part mask 3 stands for the two caps and 12 for the sides. Caps alone use 8 vertices,
    // as do sides alone. At depth 0 the sides and the back cap fall away even though the mask asks
    // for them, leaving 4 vertices and 1 polygon.
    struct Case {
        const char* what;
        uint16_t parts;
        double depth;
        int32_t vertices, polygons;
    } cases[] = {
        {"sides only", 12, 10, 8, 4},
        {"depth 0: the front cap only", 15, 0, 4, 1},
        {"caps only", 3, 10, 8, 2},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        // Clears all four part bits before the case's own are set; otherwise the parts of the case
        // before would stay on.
        style->setPart(0, 15);
        style->setPart(1, c.parts);
        style->setDepth(c.depth);
        DiagnosticsCapture capture;
        PolyMesh* mesh = object->getMesh(1, nullptr);
        ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_EQ(mesh->vertexCount(), c.vertices) << c.what;
        EXPECT_EQ(mesh->polygonCount(), c.polygons) << c.what;
    });
}

} // namespace
} // namespace qx

namespace qx {
namespace {

TEST_F(ObjectXBuild, OneProfileAsFaceAndEdgeBuildsOnce) {
    // Flattened at the face's and at the edge's step in turn, the profile's stamp moves during every build.
    auto* both = new CurveProfile(&scene, "both");
    addPolyline(both->curves, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, true);
    object->setFace("both");
    style->setPerimProfile("both");
    // Stamps decide whether a build is out of date, so a build that began again whenever the stamp
    // moved would not settle with this profile. It must come back with a mesh whose caps are
    // filled.
    ASSERT_NE(quietMesh(object, 1), nullptr);
    EXPECT_GT(object->capMesh().polygonCount(), 0);
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// Counts the polygons whose section lies from first to last, both ends included; equal ends pick a
// single section.
int32_t sectionFaces(const PolyMesh& m, int32_t first, int32_t last) {
    int32_t n = 0;
    for (int32_t i = 0; i < m.polygonCount(); ++i) n += m.polygon(i).section >= first && m.polygon(i).section <= last;
    return n;
}

TEST_F(ObjectXBuild, OneSettingsValueSamplesTheProfilesByQualityAndDrawing) {
    // Each draft value differs from its best counterpart, so a setting taken from the wrong side
    // shows up in the table.
    object->setFlatPreview(4);
    object->setFlatRender(0.2);
    object->setDraftTileResolution(Point2(30, 20));
    object->setBestTileResolution(Point2(12, 8));
    object->setDraftEdgeMeshing(9);
    object->setBestEdgeMeshing(3);
    object->setMeshingOn(true);
    object->setHardShadingAngle(35, false);
    // Only quality 1 takes the render step of 0.2. Quality 2 falls back to the preview step of 4
    // just like 0, as the last row shows.
    struct Case {
        int32_t quality;
        bool preview;
        double edgeStep, faceStep, tileX, edgeMeshing;
    } cases[] = {
        // The quality picks the flattening steps (the face's half the edge's), the drawing the tiles and meshing.
        {1, false, 0.2, 0.1, 12, 3},
        {1, true, 0.2, 0.1, 30, 9},
        {0, false, 4, 2, 12, 3},
        {0, true, 4, 2, 30, 9},
        {2, false, 4, 2, 12, 3},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        const BuildSettings how = object->buildSettings(c.quality, c.preview);
        EXPECT_EQ(how.quality, c.quality);
        EXPECT_DOUBLE_EQ(how.edgeStep, c.edgeStep);
        EXPECT_DOUBLE_EQ(how.faceStep, c.faceStep);
        EXPECT_DOUBLE_EQ(how.tile.x, c.tileX);
        EXPECT_DOUBLE_EQ(how.edgeMeshing, c.edgeMeshing);
        EXPECT_TRUE(how.meshingOn);
        EXPECT_DOUBLE_EQ(how.creaseDegrees, 35);
    });
}

TEST_F(ObjectXBuild, PreviewDrawingPicksTheDraftTilesAndEdgeMeshing) {
    // The unit square from SetUp has to go first, or the face would consist of two outlines.
    face->fixed.clear();
    test::addOutline(face->fixed, square(0, 0, 100));
    object->setMeshingOn(true);
    // The material numbers become the polygons' sections, so front pieces can be counted as
    // section 1 apart from the back's 2 and the sides' 0.
    style->setFrontMtlidx(1);
    style->setBackMtlidx(2);
    // A face 100 wide takes 100 / 25 = 4 draft tiles each way, so 16 pieces. At 15 units 100 / 15
    // = 6.67 rounds up to 7, so 49. The 4 walls stay whole in draft and give three faces each at
    // best.
    struct Case {
        bool preview;
        int32_t frontPieces, sides;
    } cases[] = {
        // Draft: 25-unit tiles, sides of 10 units left whole; best: 15-unit tiles, sides cut at 5 units.
        {true, 16, 4},
        {false, 49, 12},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        setPreviewDrawing(c.preview);
        // Both cases ask for quality 1, so the quality gives no reason to build the second time;
        // the flag makes sure of it.
        object->setFlags(ObjectX::kRebuildForced);
        PolyMesh* mesh = quietMesh(object, 1);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(sectionFaces(object->capMesh(), 1, 1), c.frontPieces) << c.preview;
        EXPECT_EQ(sectionFaces(*mesh, 0, 0), c.sides) << c.preview;
        // Cutting into tiles must neither lose nor overlap any of the face, so the area stays 100
        // * 100 for both tile sizes.
        EXPECT_NEAR(capArea(*mesh, 0), 10000, 1e-6) << c.preview;
    });
    resetPreviewDrawing();

    // A tile size read from scene text as tiny is widened: the cut stays within a few thousand tiles.
    object->setBestTileResolution(Point2(0.001, 0.001));
    // Taken literally, 0.001 would mean 100,000 tiles along each side. The cut stops at 64 each
    // way, 4096 pieces of about 1.56 units, and still covers the whole face.
    PolyMesh* mesh = quietMesh(object, 1);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(sectionFaces(object->capMesh(), 1, 1), 64 * 64);
    EXPECT_NEAR(capArea(*mesh, 0), 10000, 1e-6);
}

} // namespace
} // namespace qx
