/*
 * Checks a single ObjectX: the text it writes and reads, which setters force a rebuild or move the
 * mesh stamp, how face, style and materials are found, and the triangle record it gives to
 * shading. Tests that need a mesh fill it by hand through MeshedObject. Materials come through the
 * style link, a set of callbacks that fakeLink points at FakeStyle, while StampProfile stands in
 * for a face. Both the class table and the style link are state outside the fixture, so they are
 * reset before and after each test. The last test stands apart and uses the real style class.
 */
#include "shapes/object/ObjectX.h"

#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/member/MemberClassTable.h"
#include "scene/profile/Profile.h"
#include "shapes/ShapeClasses.h"
#include "shapes/object/StyleLink.h"
#include "tests/scene/doc/TextStream.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qx {
namespace {

using test::TextStream;

// A failed write is reported but the text is returned all the same, so a comparison in the caller
// also shows how far the writing got.
std::string written(Serializable& object) {
    TextStream s;
    EXPECT_EQ(object.writeObject(s), 0);
    return s.text();
}

// An object whose mesh a test fills in place of the build.
class MeshedObject : public ObjectX {
public:
    using ObjectX::ObjectX;
    // Filling the mesh this way touches neither flags nor stamp, so a test that wants the
    // world-space arrays worked out again must raise kWorldCachesStale itself.
    PolyMesh& mesh() { return mesh_; }
    // Frames a test fills stand in for the ones the object would work out on first use.
    Array<Vector3>& tangents() {
        tangentsStale_ = false;
        return tangents_;
    }
    Array<Vector3>& bitangents() {
        tangentsStale_ = false;
        return bitangents_;
    }
};

// The smallest member of the style kind: the link's fakes answer for it.
class FakeStyle : public SceneMember {
public:
    FakeStyle(SceneInterface* owner, const char* name) : SceneMember(owner, kObjectStyle, name) {}
    Registry& keywordTable() override {
        // Static because a reference is returned; all fakes share the one table, and nothing here
        // puts a keyword into it.
        static Registry t;
        return t;
    }
    // Name and kind are those of the real style class, so the fake passes for a style whether it
    // is looked up by one or the other.
    const char* className() const override { return "ObjectXStyle"; }
    int32_t kindId() const override { return kObjectStyle; }
    void markChanged() override { setChanged(true); }

    // One bit for each of the four parts: 15 has all of them, 7 lacks the highest.
    uint16_t parts = 15;
    // The size has to match the count and the index check in fakeLink. A null slot is an empty
    // one, for which the object falls back on the scene's default material.
    MaterialX* slots[6] = {};
};

// A face profile that only keeps a stamp.
class StampProfile : public Profile {
public:
    using Profile::Profile;
    Registry& keywordTable() override {
        static Registry t;
        return t;
    }
    const char* className() const override { return "ProfileT"; }
    void markChanged() override { setChanged(true); }
    uint32_t stamp() override { return stamp_; }
    // Counts calls: the stamp starts at 1, so 2 means the profile was touched exactly once.
    void touch() override { ++stamp_; }
    InputProfile2* sourceCurves() override { return nullptr; }
    const PolyMesh2* getOutlines(double, double, uint32_t*) override { return nullptr; }
    Box2 bounds() override { return Box2(); }
    uint32_t stamp_ = 1;
};

// The material and partMask callbacks cast to FakeStyle unchecked, so the link may be registered
// only while the styles in the scene are fakes.
StyleLink fakeLink() {
    StyleLink link;
    link.materialCount = [](SceneMember&) { return 6; };
    link.material = [](SceneMember& s, int32_t i) -> MaterialX* {
        // An index outside 0 to 5 and an empty slot both give null; the caller can't tell them
        // apart.
        return i >= 0 && i < 6 ? static_cast<FakeStyle&>(s).slots[i] : nullptr;
    };
    link.partMask = [](SceneMember& s) { return static_cast<FakeStyle&>(s).parts; };
    // Answers yes for any pair, so in SameAsComparesFacesByEntryAndStylesByMaterials two
    // differently named styles count as equal.
    link.sameMaterials = [](SceneMember&, SceneMember&) { return true; };
    return link;
}

class ObjectXTest : public testing::Test {
protected:
    void SetUp() override {
        resetMemberClasses();
        registerShapeClasses();
        // Comes after the class registration, so a link that is in place by then is dropped too.
        // Tests that want materials register fakeLink themselves.
        resetStyleLink();
    }
    void TearDown() override {
        resetStyleLink();
        resetMemberClasses();
    }
    SceneX scene;
};

// The object's own part of the text with its default values, from the face line on. It is compared
// character by character, so a new keyword, another order or another number format has to be
// entered here as well.
const char* const kFreshObjectLines = "face \"unnamed\"\n\n"
                                      " style \"unnamed\"\n\n"
                                      " flatPreview 3.000000\n\n"
                                      " flatRender 0.500000\n\n"
                                      " selected 0\n\n"
                                      " meshingOn 0\n\n"
                                      " draftTileResolution 25.000000 25.000000\n\n"
                                      " bestTileResolution 15.000000 15.000000\n\n"
                                      " draftEdgeMeshing 10.000000\n\n"
                                      " bestEdgeMeshing 5.000000\n\n"
                                      "end ObjectX\n\n";

TEST_F(ObjectXTest, FreshObjectWritesItsLinesAndHasNoMesh) {
    ObjectX o(&scene, "object1");
    std::string text = written(o);
    // Shows that the object's own lines follow directly on the mapping lines. It is an ASSERT
    // because without a "face" the substr call below would be given npos and throw.
    ASSERT_NE(text.find(" mapProportional 1\n\n face"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.find("face")), kFreshObjectLines);

    DiagnosticsCapture capture;
    EXPECT_EQ(o.getMesh(0, nullptr), nullptr);
    EXPECT_EQ(capture.output(), "ObjectX: bad profile input.\n");
    // The failed request left no trace: the stamp is still 1 and no flag is raised.
    EXPECT_EQ(o.meshStamp(), 1u);
    EXPECT_EQ(o.flags(), 0u);
    EXPECT_EQ(o.materialNames().count(), 0);
    EXPECT_EQ(o.kindId(), SceneMember::kObject);
}

// Writes a scene, reads it back and writes it again. Comparing the two texts also covers the
// settings that are not checked one by one.
TEST_F(ObjectXTest, SceneTextRoundTripThroughTheClassTable) {
    auto* o = new ObjectX(&scene, "logo");
    // Quotes inside the name show that the writer and the reader agree on how to escape them.
    o->setFace("profile \"7\"");
    o->setStyle("chrome");
    o->setFlatPreview(2.25);
    o->setFlatRender(0.125);
    o->setMeshingOn(true);
    // Different x and y values, so that swapped coordinates would show. All numbers here fit into
    // the six decimals written, so none changes on the way.
    o->setDraftTileResolution(Point2(30, 31));
    o->setBestTileResolution(Point2(12.5, 13));
    o->setDraftEdgeMeshing(8);
    o->setBestEdgeMeshing(4.5);
    scene.select(o);
    const std::string first = written(scene);

    // The reader takes over after the line that opens the scene, so that first line is cut off.
    TextStream in(first.substr(first.find('\n') + 1));
    std::unique_ptr<SceneX> read(readSceneFromStream(in));
    ASSERT_TRUE(read) << in.readerMessage();
    EXPECT_STREQ(in.readerMessage(), "");
    ASSERT_EQ(read->objectCount(), 1);
    auto* back = static_cast<ObjectX*>(read->object(0));
    EXPECT_STREQ(back->className(), "ObjectX");
    EXPECT_STREQ(back->faceRef().name(), "profile \"7\"");
    // The handle must be bound to the scene just read, not to the fixture's scene, which knows the
    // same name.
    EXPECT_EQ(back->faceRef().registry(), &read->nameRegistry());
    EXPECT_TRUE(read->isSelected(back));
    EXPECT_EQ(written(*read), first);
}

// A value that can't be read is skipped without ending the command loop: it still returns 0 and
// the setting keeps its default.
TEST_F(ObjectXTest, UnreadableValuesLeaveSettingsAndStillSucceed) {
    ObjectX o(&scene, "o");
    TextStream in("flatPreview x\nmeshingOn maybe\nbestTileResolution 1 y\nmapAutoFitCmd on\nmapTypeCmd \"UV\"\n"
                  "mapScaleCmd 1 2 3\nend ObjectX\n");
    EXPECT_EQ(in.runCommandLoop(o), 0);
    EXPECT_EQ(o.flatPreview(), 3.0);
    EXPECT_FALSE(o.meshingOn());
    // The line gave a readable 1 before the bad "y". A pair is taken whole or not at all, so x
    // stays 15 and does not become 1.
    EXPECT_EQ(o.bestTileResolution().x, 15.0);
}

// The setters follow no common rule. flatPreview forces a rebuild only when its value changes and
// flatRender does not force one, while the meshing settings do so even when set to the value they
// have.
TEST_F(ObjectXTest, SettersForceRebuildsAndStampsByTheirOwnRules) {
    struct Case {
        const char* what;
        void (*change)(ObjectX&);
        // 0 on a fresh object; 1 marks a change that forces a rebuild.
        uint32_t flags;
        // Starts at 1. Only a new face and a hard-shading angle of 0 or more from the editor move
        // it to 2; the same angle read from text (second argument false) or one below 0 leaves
        // flags and stamp alone.
        uint32_t stamp;
    } cases[] = {
        {"flatPreview to its value", [](ObjectX& o) { o.setFlatPreview(3.0); }, 0, 1},
        {"flatPreview changed", [](ObjectX& o) { o.setFlatPreview(2.0); }, 1, 1},
        {"flatRender changed", [](ObjectX& o) { o.setFlatRender(1.0); }, 0, 1},
        {"meshingOn to its value", [](ObjectX& o) { o.setMeshingOn(false); }, 1, 1},
        {"draft tiles to their value", [](ObjectX& o) { o.setDraftTileResolution(Point2(25, 25)); }, 1, 1},
        {"best edge meshing", [](ObjectX& o) { o.setBestEdgeMeshing(5.0); }, 1, 1},
        {"style", [](ObjectX& o) { o.setStyle("s"); }, 1, 1},
        {"face", [](ObjectX& o) { o.setFace("f"); }, 1, 2},
        {"hard-shading angle read from text", [](ObjectX& o) { o.setHardShadingAngle(45, false); }, 0, 1},
        {"hard-shading angle below 0", [](ObjectX& o) { o.setHardShadingAngle(-1, true); }, 0, 1},
        {"hard-shading angle from the editor", [](ObjectX& o) { o.setHardShadingAngle(45, true); }, 1, 2},
    };
    for (const Case& c : cases) {
        // A new object for each row, since a flag raised by one row would still be set in the
        // next.
        ObjectX o(&scene, "o");
        c.change(o);
        EXPECT_EQ(o.flags(), c.flags) << c.what;
        EXPECT_EQ(o.meshStamp(), c.stamp) << c.what;
    }
}

TEST_F(ObjectXTest, FaceNamesResolveInTheScene) {
    ObjectX o(&scene, "o");
    o.setFace("nothing");
    EXPECT_EQ(o.faceRef().registry(), &scene.nameRegistry());
    // Naming a face creates the registry entry even though no member has that name; face() stays
    // null until a profile fills it.
    EXPECT_NE(scene.nameRegistry().find("nothing"), nullptr);
    EXPECT_EQ(o.face(), nullptr);

    // A member that is not a profile is no face.
    o.setFace("o");
    EXPECT_EQ(o.face(), nullptr);

    auto* profile = new StampProfile(&scene, "glyphs");
    o.setFace("glyphs");
    EXPECT_EQ(o.face(), profile);
    o.setHardShadingAngle(30, true);
    // An angle set on the object is passed on to its face: the profile is touched once, from 1 to
    // 2.
    EXPECT_EQ(profile->stamp(), 2u);
    EXPECT_EQ(o.hardShadingAngle(), 30.0);

    // Still no style: no mesh, and the box and caches stay as they are.
    DiagnosticsCapture capture;
    EXPECT_EQ(o.getMesh(1, nullptr), nullptr);
    EXPECT_EQ(capture.output(), "ObjectX: bad profile input.\n");
    Box3 box;
    o.localBounds(box, 0);
    EXPECT_TRUE(box.x.isEmpty());
    EXPECT_EQ(o.worldVertexArray().count(), 0);
}

// The record holds corner 2 as it is and corners 0 and 1 as differences from it, so a value inside
// the triangle is c2 + u * d0 + v * d1. The object is moved by 10 in x: that cancels out in the
// differences and shows only in the third position.
TEST_F(ObjectXTest, SetupTriangleGivesCornerDifferencesInWorldSpace) {
    MeshedObject o(&scene, "o");
    o.transform().setTranslate(Vector3(10, 0, 0));
    PolyMesh& m = o.mesh();
    // A unit square. Each attribute varies with a coordinate of its corner, so a wrong corner or a
    // swapped list gives other differences.
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)}) {
        m.addVertex(p);
        m.addNormal(Vector3(0, p.x, 1));
        m.addUV(p.scaled(0.5));
        o.tangents().append(Vector3(1, p.y, 0));
        o.bitangents().append(Vector3(0, 1, p.x));
    }
    const int32_t quad[4] = {0, 1, 2, 3};
    // The same quad twice: polygon 0 with index lists for positions, normals and texture
    // coordinates, polygon 1 with positions alone.
    m.addPolygon(kPolygonFace, -1, 4, quad, 4, quad, 4, quad);
    m.addPolygon(kPolygonFace, -1, 4, quad, 0, nullptr, 0, nullptr);
    // The mesh was filled without the object noticing, so the flag is raised by hand.
    // setupTriangle then works out the world-space arrays and clears it, as checked after the
    // loop.
    o.addStateFlags(ObjectX::kWorldCachesStale);

    struct Case {
        const char* what;
        // Polygon, triangle within its fan, back-facing, and what to interpolate. Triangle t of a
        // fan has the corners 0, t + 1 and t + 2.
        SurfaceHit hit;
        // In the first row, corners 0, 2 and 3 lie at (10,0,0), (11,1,0) and (10,1,0), so the
        // record is (0,-1,0), (1,0,0) and the last corner itself. Without a normal list all three
        // normals are the full face normal, not differences. Texture coordinates and tangents stay
        // zero unless asked for and present in the polygon.
        Vector3 position[3], normal[3], uv[3], tangent[3];
    } cases[] = {
        {"second fan triangle: corners 0, 2, 3",
         {0, 1, 0, 0},
         {{0, -1, 0}, {1, 0, 0}, {10, 1, 0}},
         {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {},
         {}},
        {"back-facing turns the normals",
         {0, 0, 1, 0},
         {{-1, -1, 0}, {0, -1, 0}, {11, 1, 0}},
         {{0, 1, 0}, {0, 0, 0}, {0, -1, -1}},
         {},
         {}},
        {"texture coordinates and tangents when asked",
         {0, 0, 0, 3},
         {{-1, -1, 0}, {0, -1, 0}, {11, 1, 0}},
         {{0, -1, 0}, {0, 0, 0}, {0, 1, 1}},
         {{-0.5, -0.5, 0}, {0, -0.5, 0}, {0.5, 0.5, 0}},
         {{0, -1, 0}, {0, -1, 0}, {1, 1, 0}}},
        {"no normal list: the unit face normal three times",
         {1, 0, 0, 3},
         {{-1, -1, 0}, {0, -1, 0}, {11, 1, 0}},
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
         {},
         {}},
        {"no normal list, back-facing",
         {1, 0, 1, 0},
         {{-1, -1, 0}, {0, -1, 0}, {11, 1, 0}},
         {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}},
         {},
         {}},
    };
    for (Case& c : cases) {
        TriangleSetup out;
        EXPECT_EQ(o.setupTriangle(c.hit, out), 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(out.position[k], c.position[k]) << c.what << " corner " << k;
            EXPECT_EQ(out.normal[k], c.normal[k]) << c.what << " corner " << k;
            EXPECT_EQ(out.uv[k], c.uv[k]) << c.what << " corner " << k;
            EXPECT_EQ(out.tangentU[k], c.tangent[k]) << c.what << " corner " << k;
        }
        // There is no style and so no material to add needs of its own; those of the hit come
        // through unchanged.
        EXPECT_EQ(out.needs, c.hit.needs) << c.what;
        EXPECT_EQ(out.material, nullptr) << c.what;
    }
    EXPECT_EQ(o.flags() & ObjectX::kWorldCachesStale, 0u);

    // A hit past the polygon's fan gets the empty record.
    SurfaceHit past{0, 2, 0, 3};
    TriangleSetup out;
    // Filled beforehand to show that the record is cleared, not just left as it was.
    out.position[2] = Vector3(5, 5, 5);
    EXPECT_EQ(o.setupTriangle(past, out), 0);
    EXPECT_EQ(out.position[2], Vector3::zero());
}

TEST_F(ObjectXTest, MaterialsComeFromTheStyleWithTheSceneDefault) {
    registerStyleLink(fakeLink());
    MeshedObject o(&scene, "o");
    const int32_t tri[3] = {0, 1, 2};
    // Polygons 0, 1 and 2 get the sections -1, 2 and 3: no section, a slot that will hold red, and
    // one that stays empty.
    for (int32_t section : {-1, 2, 3}) o.mesh().addPolygon(kPolygonFace, section, 3, tri, 0, nullptr, 0, nullptr);
    auto* defaultMtl = new MaterialX(&scene, "defaultMtl");
    auto* red = new MaterialX(&scene, "red");
    auto* glass = new MaterialX(&scene, "glass");
    glass->setTransparency(0.5);
    // Bump mapped: shading wants texture coordinates and tangents.
    red->setFieldBits(MaterialX::kBumpMap, true);

    // Without a style there is no material at all; the scene default fills in only for a style
    // that has nothing to offer for the section.
    EXPECT_EQ(o.polygonMaterial(0), nullptr) << "no style";
    EXPECT_FALSE(o.isOpenOrTransparent(true)) << "no style";

    auto* style = new FakeStyle(&scene, "style1");
    style->slots[2] = red;
    o.setStyle("style1");
    EXPECT_EQ(o.materialCount(), 6);
    EXPECT_EQ(o.polygonSection(0), -1);
    EXPECT_EQ(o.polygonMaterial(0), defaultMtl) << "section -1";
    EXPECT_EQ(o.polygonMaterial(1), red);
    EXPECT_EQ(o.polygonMaterial(2), defaultMtl) << "empty slot";
    // The class table's objectStyle entry must lead to the same style as the object itself.
    EXPECT_EQ(findMemberClass("ObjectX")->objectStyle(o), style);

    EXPECT_FALSE(o.isOpenOrTransparent(true));
    // No polygon uses section 4, yet the glass counts: the style's slots are looked at, not the
    // materials in use. The argument decides whether materials are considered at all.
    style->slots[4] = glass;
    EXPECT_FALSE(o.isOpenOrTransparent(false));
    EXPECT_TRUE(o.isOpenOrTransparent(true));
    style->slots[4] = nullptr;
    // 7 is 15 without its highest bit, so one part is missing and the object is open whatever its
    // materials are.
    style->parts = 7;
    EXPECT_TRUE(o.isOpenOrTransparent(false));

    // The material decides what the renderer is asked to interpolate.
    SurfaceHit hit{1, 0, 0, 0};
    TriangleSetup out;
    o.setupTriangle(hit, out);
    EXPECT_EQ(out.material, red);
    EXPECT_EQ(out.needs, 3);
}

// The first argument of sameAs picks what is compared: 0 the faces, 1 the styles, and 2 is
// answered with false. No profile "f" exists, so faces compare by their registry entry and need
// not resolve.
TEST_F(ObjectXTest, SameAsComparesFacesByEntryAndStylesByMaterials) {
    registerStyleLink(fakeLink());
    ObjectX a(&scene, "a"), b(&scene, "b");
    new FakeStyle(&scene, "s1");
    new FakeStyle(&scene, "s2");
    EXPECT_TRUE(a.sameAs(0, b)) << "both unnamed";
    a.setFace("f");
    EXPECT_FALSE(a.sameAs(0, b));
    b.setFace("f");
    EXPECT_TRUE(a.sameAs(0, b));

    EXPECT_TRUE(a.sameAs(1, b)) << "neither has a style";
    a.setStyle("s1");
    EXPECT_FALSE(a.sameAs(1, b)) << "only one has a style";
    b.setStyle("s1");
    EXPECT_TRUE(a.sameAs(1, b));
    b.setStyle("s2");
    EXPECT_TRUE(a.sameAs(1, b)) << "the styles' materials decide";
    resetStyleLink();
    // Both objects still have styles, but without a link their materials can't be compared, and
    // the answer falls back to false.
    EXPECT_FALSE(a.sameAs(1, b));
    EXPECT_FALSE(a.sameAs(2, b));
}

// The index is the number after the group prefix. A name with no number there gives 0, and one too
// large for 32 bits stops at 2147483647 instead of wrapping.
TEST_F(ObjectXTest, GroupIndexFollowsTheParentsNumber) {
    struct Case {
        const char* parent;
        int32_t index;
    } cases[] = {
        {"root", 0},
        {"|QUEND_GROUP12", 12},
        {"|QUEND_GROUP", 0},
        {"|QUEND_GROUPx", 0},
        {"|QUEND_GROUP99999999999", 2147483647},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        // "root" is not created here; any other parent must exist before setParentByName can find
        // it.
        if (scene.findGroup(c.parent) == nullptr && std::string(c.parent) != "root") new Group(&scene, c.parent);
        ObjectX o(&scene, "o");
        ASSERT_EQ(o.setParentByName(c.parent), 0) << c.parent;
        EXPECT_EQ(o.groupIndex(), c.index) << c.parent;
    });
}

// The tag is stored with the mesh stamp of that moment. setFace moved the stamp from 1 to 2, so 2
// is what sliceCache reports, and it goes on doing so after the next change.
TEST_F(ObjectXTest, SliceTagKeepsTheMeshStampItWasSetAt) {
    ObjectX o(&scene, "o");
    o.setFace("f");
    EXPECT_EQ(o.setSliceTag(7), 7);
    int32_t tag = 0;
    uint32_t stamp = 0;
    VertexArrayMesh* cache = o.sliceCache(&tag, &stamp);
    EXPECT_NE(cache, nullptr);
    EXPECT_EQ(tag, 7);
    EXPECT_EQ(stamp, 2u);
    o.setFace("g");
    o.sliceCache(&tag, &stamp);
    EXPECT_EQ(stamp, 2u);
    // This difference is how a caller can tell that the slices belong to an older mesh.
    EXPECT_NE(o.meshStamp(), stamp);
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// With the real style class, an object read from scene text takes its materials from the style it names, also when
// the style is written after the object refers to it.
TEST(ObjectXWithStyle, MaterialsComeFromAStyleReadFromSceneText) {
    // There is no fixture here, so the test sets up and clears the class table itself.
    resetMemberClasses();
    registerShapeClasses();
    // The style comes last on purpose: while the object is being read, "chrome" is only a name. As
    // in the round trip, the text starts after the line that opens the scene.
    const std::string text = "begin ObjectX\n name \"logo\"\n style \"chrome\"\n end ObjectX\n"
                             "begin MaterialX\n name \"gold\"\n end MaterialX\n"
                             "begin MaterialX\n name \"defaultMtl\"\n end MaterialX\n"
                             "begin ObjectXStyle\n name \"chrome\"\n end ObjectXStyle\n"
                             "end SceneX\n";
    TextStream in(text);
    std::unique_ptr<SceneX> scene(readSceneFromStream(in));
    ASSERT_TRUE(scene) << in.readerMessage();
    ASSERT_EQ(scene->objectCount(), 1);
    auto* o = static_cast<ObjectX*>(scene->object(0));
    ASSERT_NE(o->style(), nullptr);
    EXPECT_EQ(o->materialCount(), 6);
    // Set through the object but kept in its style. Slots run from 0 to 5, so asking for 6 below
    // gives null.
    o->setMaterial(2, "gold");
    EXPECT_EQ(o->material(2), scene->findMaterial("gold"));
    EXPECT_EQ(o->material(6), nullptr);
    EXPECT_FALSE(o->isOpenOrTransparent(false)) << "a new style shows all four parts";
    resetMemberClasses();
}

} // namespace
} // namespace qx
