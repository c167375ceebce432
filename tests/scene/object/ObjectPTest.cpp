#include "scene/object/ObjectP.h"

#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "scene/io/FileSceneStream.h"
#include "scene/io/Serializable.h"
#include "scene/material/MaterialX.h"
#include "scene/mesh/ObjFile.h"
#include "tests/scene/doc/TextStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

using test::TextStream;

std::string written(Serializable& object) {
    TextStream out;
    EXPECT_EQ(object.writeObject(out), 0);
    return out.text();
}

// Reads the text of members (as found inside a scene block) into scene; the reader's answer, and the stream's
// reader message into message when one is given.
bool readMembers(SceneX& scene, const std::string& text, std::string* message = nullptr) {
    TextStream in(text + "end SceneX\n");
    const bool read = readSceneFromStream(in, scene) == 0;
    if (message != nullptr) *message = in.readerMessage();
    return read;
}

ObjectP* objectNamed(SceneX& scene, const char* name) {
    MappedObject* o = scene.findObject(name);
    return o != nullptr && std::string(o->className()) == "ObjectP" ? static_cast<ObjectP*>(o) : nullptr;
}

void addTriangle(ObjectP& o, int32_t section, bool normals, bool uvs) {
    PolyMesh& m = o.mesh();
    const int32_t base = m.vertexCount();
    m.addVertex(Vector3(0, 0, 0));
    m.addVertex(Vector3(2, 0, 0));
    m.addVertex(Vector3(0, 2, 0));
    const int32_t v[3] = {base, base + 1, base + 2};
    int32_t t[3], n[3];
    for (int32_t k = 0; k < 3; ++k) {
        t[k] = m.addUV(Vector3(v[k] == base + 1 ? 1 : 0, v[k] == base + 2 ? 1 : 0, 0));
        n[k] = m.addNormal(Vector3(0, 0, 1));
    }
    m.addPolygon(kPolygonFace, section, 3, v, uvs ? 3 : 0, t, normals ? 3 : 0, n);
}

class ObjectPTest : public ::testing::Test {
protected:
    SceneX scene;
    MaterialX* defaultMtl = new MaterialX(&scene, "defaultMtl");
};

const char* const kTriangleObject = "begin ObjectP\n\n"
                                    " name \"obj\"\n\n"
                                    " enabled 1\n\n"
                                    " translate 0.000000 0.000000 0.000000\n\n"
                                    " rotate 0.000000 0.000000 0.000000\n\n"
                                    " scale 1.000000 1.000000 1.000000\n\n"
                                    " origin 0.000000 0.000000 0.000000\n\n"
                                    " parent \"root\"\n\n"
                                    " hardShadingAngle 20.000000\n\n"
                                    " mapAutoFit 1\n\n"
                                    " mapType \"MAP_TYPE_UV\"\n\n"
                                    " mapScale 1.000000 1.000000 1.000000\n\n"
                                    " mapPosition 0.000000 0.000000 0.000000\n\n"
                                    " mapRotation 0.000000 0.000000 0.000000\n\n"
                                    " mapRepeatX 0\n\n"
                                    " mapRepeatY 0\n\n"
                                    " mapMirrorX 0\n\n"
                                    " mapMirrorY 0\n\n"
                                    " mapProportional 1\n\n"
                                    " filename \"\"\n\n"
                                    " fileType \"Unknown\"\n\n"
                                    " origName \"obj\"\n\n"
                                    " selected 0\n\n"
                                    " material 0 \"defaultMtl\"\n\n"
                                    " material 1 \"defaultMtl\"\n\n"
                                    " material 2 \"defaultMtl\"\n\n"
                                    " material 3 \"defaultMtl\"\n\n"
                                    " material 4 \"defaultMtl\"\n\n"
                                    " material 5 \"defaultMtl\"\n\n"
                                    " begin GeometryCmd\n\n"
                                    "  v 0.000000 0.000000 0.000000\n\n"
                                    "  v 2.000000 0.000000 0.000000\n\n"
                                    "  v 0.000000 2.000000 0.000000\n\n"
                                    "  # 3 vertices  0 texture vertices  0 normals\n\n"
                                    "  f3 0 0// 1// 2//\n\n"
                                    "  # 1 elements\n\n"
                                    " end GeometryCmd\n\n"
                                    "end ObjectP\n\n";

TEST_F(ObjectPTest, NewObjectWritesItsDefaultsAndReadsBackOfNoModelType) {
    auto* o = new ObjectP(&scene, "obj");
    addTriangle(*o, 0, false, false);
    ASSERT_EQ(o->materialCount(), 6);
    EXPECT_EQ(o->material(5), defaultMtl);
    EXPECT_EQ(written(*o), kTriangleObject);

    SceneX other;
    ASSERT_TRUE(readMembers(other, kTriangleObject));
    ObjectP* back = objectNamed(other, "obj");
    ASSERT_NE(back, nullptr);
    // "Unknown" is no format: never taken for OBJ, whose reader a reload would then run on the file.
    EXPECT_EQ(back->fileType(), ObjectP::kUnknown);
    EXPECT_STREQ(back->fileTypeName(), "Unknown");
    EXPECT_EQ(back->mesh().polygonCount(), 1);
    EXPECT_TRUE(back->stateFlags() & ObjectP::kBoundsStale);
}

TEST_F(ObjectPTest, ModelTypeNamesAndCodes) {
    const struct {
        const char* text;
        int32_t code;
        bool warned;
    } cases[] = {
        {"FACT", 0, false}, {"C4D", 1, false}, {"OBJ", 2, false}, {"DXF", 3, false}, {"LWO", 4, false},
        {"3DS", 5, false},
        // A type this system does not know is never taken for OBJ: a reload would run the OBJ reader on its file.
        {"Unknown", ObjectP::kUnknown, false}, {"obj", ObjectP::kUnknown, true}, {"XYZ", ObjectP::kUnknown, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto* o = new ObjectP(&scene, "typed");
        DiagnosticsCapture capture;
        o->setFileTypeName(c.text);
        EXPECT_EQ(o->fileType(), c.code);
        EXPECT_STREQ(o->fileTypeName(), c.text[0] == 'U' || c.warned ? "Unknown" : c.text);
        EXPECT_EQ(capture.errors().find("is not known") != std::string::npos, c.warned) << capture.errors();
    }
    auto* coded = new ObjectP(&scene, "coded");
    coded->setFileTypeCode(7);
    EXPECT_STREQ(coded->fileTypeName(), "Unknown");
}

TEST_F(ObjectPTest, SceneTextRoundTripIsByteIdentical) {
    auto* o = new ObjectP(&scene, "model \"a\"");
    o->setFileTypeCode(ObjectP::kLwo);
    o->setOrigName("orig \"name\"");
    o->setFileName("/models/ship.obj");
    o->setMaterial(3, "chrome");
    o->setHardShadingAngle(-1, false);
    o->transform().setTranslate(Vector3(1, 2, 3));
    addTriangle(*o, 3, true, true);
    addTriangle(*o, -1, false, true);
    scene.addToSelection(o);
    TextStream first;
    ASSERT_EQ(scene.writeObject(first), 0);

    SceneX back;
    TextStream in(first.text().substr(first.text().find('\n') + 1));
    ASSERT_EQ(readSceneFromStream(in, back), 0) << in.readerMessage();
    ObjectP* copy = objectNamed(back, "model \"a\"");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->origName(), "orig \"name\"");
    EXPECT_STREQ(copy->materialRef(3)->name(), "chrome");
    EXPECT_EQ(back.selectionCount(), 1);
    TextStream second;
    ASSERT_EQ(back.writeObject(second), 0);
    EXPECT_EQ(second.text(), first.text());
}

TEST_F(ObjectPTest, MaterialLinesAndSections) {
    auto* o = new ObjectP(&scene, "obj");
    auto* gold = new MaterialX(&scene, "gold");
    ASSERT_TRUE(readMembers(scene, "begin ObjectP\nname \"obj2\"\nmaterial 4 \"gold\"\nmaterial 7 \"gold\"\n"
                                   "material -1 \"gold\"\nend ObjectP\n"));
    ObjectP* read = objectNamed(scene, "obj2");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->materialCount(), 6);
    EXPECT_EQ(read->material(4), gold);
    EXPECT_EQ(read->material(7), nullptr);
    EXPECT_EQ(read->materialRef(-1), nullptr);

    auto* silver = new MaterialX(&scene, "silver");
    o->setMaterial(4, "gold");
    o->setMaterial(0, "silver");
    struct Case {
        int32_t section;
        MaterialX* material;
    } cases[] = {{4, gold}, {0, silver}, {-1, defaultMtl}, {9, defaultMtl}, {6, defaultMtl}};
    for (const Case& c : cases) addTriangle(*o, c.section, false, false);
    const int32_t n = static_cast<int32_t>(std::size(cases));
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(o->polygonSection(i), cases[i].section);
        EXPECT_EQ(o->materialOrDefault(i), cases[i].material) << cases[i].section;
    }
    // A slot naming nothing resolves to nothing; sections beyond the slots still find the default.
    o->setMaterial(1, "missing");
    addTriangle(*o, 1, false, false);
    EXPECT_EQ(o->materialOrDefault(n), nullptr);
    o->resolveMaterials();
    EXPECT_EQ(o->material(4), defaultMtl);
}

TEST_F(ObjectPTest, SeeThroughMaterials) {
    auto* o = new ObjectP(&scene, "obj");
    EXPECT_FALSE(o->isOpenOrTransparent(true));
    auto* glass = new MaterialX(&scene, "glass");
    glass->setTransparency(0.5);
    o->setMaterial(2, "glass");
    EXPECT_TRUE(o->isOpenOrTransparent(true));
    EXPECT_FALSE(o->isOpenOrTransparent(false));
}

TEST_F(ObjectPTest, Tangents) {
    auto* o = new ObjectP(&scene, "obj");
    o->getMesh(0, nullptr);
    EXPECT_EQ(o->tangentsU().count(), 0); // no texture vertices: nothing to compute

    PolyMesh& m = o->mesh();
    // A triangle whose u grows along x and v along y; one whose texture coordinates are all equal; one whose
    // corners lie on a line.
    const Vector3 p[9] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {1, 0, 1},
                          {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const Vector3 t[9] = {{0, 0, 0},   {1, 0, 0}, {0, 1, 0}, {.5, .5, 0}, {.5, .5, 0},
                          {.5, .5, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int32_t i = 0; i < 9; ++i) {
        m.addVertex(p[i]);
        m.addUV(t[i]);
    }
    for (int32_t f = 0; f < 3; ++f) {
        const int32_t v[3] = {3 * f, 3 * f + 1, 3 * f + 2};
        m.addPolygon(kPolygonFace, 0, 3, v, 3, v, 0, nullptr);
    }
    o->addStateFlags(ObjectP::kBoundsStale);
    o->getMesh(0, nullptr);
    ASSERT_EQ(o->tangentsU().count(), 9);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(o->tangentsU()[i], Vector3(1, 0, 0)) << i;
        EXPECT_EQ(o->tangentsV()[i], Vector3(0, 1, 0)) << i;
    }
    for (int32_t i = 3; i < 9; ++i) {
        EXPECT_EQ(o->tangentsU()[i], Vector3(0, 0, 0)) << i;
        EXPECT_EQ(o->tangentsV()[i], Vector3(0, 0, 0)) << i;
    }
    EXPECT_FALSE(o->stateFlags() & ObjectP::kBoundsStale);
}

// A fan triangle thinner than the limit (its cross product shorter than 1e-5) contributes nothing, even inside a
// polygon that is not degenerate: inverting it would give tangents a million times longer than the others.
TEST_F(ObjectPTest, AThinFanTriangleGivesNoTangent) {
    auto* o = new ObjectP(&scene, "quad");
    PolyMesh& m = o->mesh();
    const Vector3 p[4] = {{0, 0, 0}, {1, 0, 0}, {2, 1e-7, 0}, {0, 1, 0}};
    const Vector3 t[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        m.addVertex(p[i]);
        m.addUV(t[i]);
    }
    const int32_t v[4] = {0, 1, 2, 3};
    m.addPolygon(kPolygonFace, 0, 4, v, 4, v, 0, nullptr);
    o->addStateFlags(ObjectP::kBoundsStale);
    o->getMesh(0, nullptr);
    ASSERT_EQ(o->tangentsU().count(), 4);
    // Texture vertex 1 is a corner of the thin triangle (0, 1, 2) only.
    EXPECT_EQ(o->tangentsU()[1], Vector3(0, 0, 0));
    EXPECT_EQ(o->tangentsV()[1], Vector3(0, 0, 0));
}

TEST_F(ObjectPTest, HardShadingAngleKeepsOrRecomputesNormals) {
    // Two faces folded at 90 degrees, whose block carries one shared normal for the fold's corners.
    const std::string text = "begin ObjectP\nname \"fold\"\nhardShadingAngle -1.0\nbegin GeometryCmd\n"
                             "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvn 0.6 0.6 0.6\n"
                             "f3 0 0//0 1//0 2//0\nf3 0 0//0 3//0 1//0\nend GeometryCmd\nend ObjectP\n";
    ASSERT_TRUE(readMembers(scene, text));
    ObjectP* o = objectNamed(scene, "fold");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->hardShadingAngle(), -1.0);
    EXPECT_EQ(o->mesh().normalCount(), 1);
    o->setHardShadingAngle(30, true);
    EXPECT_EQ(o->hardShadingAngle(), 30.0);
    EXPECT_GT(o->mesh().normalCount(), 1);
    EXPECT_NE(o->mesh().polygon(0).normalList()[0], o->mesh().polygon(1).normalList()[0]);

    // A re-read model keeps the file's normals when its source did, else takes this object's angle.
    auto* fresh = new ObjectP(&scene, "fresh");
    fresh->setHardShadingAngle(-1, false);
    ASSERT_TRUE(readMembers(scene, "begin ObjectP\nname \"src\"\nhardShadingAngle -1.0\nbegin GeometryCmd\n"
                                   "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvn 0.6 0.6 0.6\n"
                                   "f3 0 0//0 1//0 2//0\nf3 0 0//0 3//0 1//0\nend GeometryCmd\nend ObjectP\n"));
    ObjectP* src = objectNamed(scene, "src");
    const uint32_t before = fresh->changeStamp();
    fresh->assignMesh(*src);
    EXPECT_EQ(fresh->mesh().normalCount(), 1);
    EXPECT_NE(fresh->changeStamp(), before);
    auto* angled = new ObjectP(&scene, "angled");
    angled->setHardShadingAngle(30, false);
    src->setHardShadingAngle(45, false);
    angled->assignMesh(*src);
    EXPECT_GT(angled->mesh().normalCount(), 1);
    // The source's -1 wins over a target's own angle: the file's normals stay, and so does the -1.
    auto* keeps = new ObjectP(&scene, "keeps");
    keeps->setHardShadingAngle(30, false);
    src->setHardShadingAngle(-1, false);
    keeps->assignMesh(*src);
    EXPECT_EQ(keeps->mesh().normalCount(), 1);
    EXPECT_EQ(keeps->hardShadingAngle(), -1.0);
}

TEST_F(ObjectPTest, PreparePolygonFillsTheRecord) {
    auto* o = new ObjectP(&scene, "obj");
    o->transform().setTranslate(Vector3(10, 0, 0));
    // A quadrilateral with normals and texture vertices; fan triangle 1 is corners 0, 2, 3.
    PolyMesh& m = o->mesh();
    const Vector3 p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        m.addVertex(p[i]);
        m.addUV(Vector3(p[i].x, p[i].y, 0));
        m.addNormal(Vector3(0, 0, i + 1));
    }
    const int32_t v[4] = {0, 1, 2, 3};
    m.addPolygon(kPolygonFace, 0, 4, v, 4, v, 4, v);
    m.addPolygon(kPolygonFace, 0, 3, v, 0, nullptr, 0, nullptr);
    o->worldMatrix();
    o->addStateFlags(ObjectP::kBoundsStale);
    o->getMesh(0, nullptr);

    defaultMtl->setFieldBits(MaterialX::kColorMap | MaterialX::kBumpMap, true);
    ShadeRequest request{0, 1, 0, 0};
    TriangleShading record;
    ASSERT_EQ(o->preparePolygon(request, record), 0);
    EXPECT_EQ(record.material, defaultMtl);
    EXPECT_EQ(request.needs, defaultMtl->shadingNeeds());
    EXPECT_EQ(record.needs, request.needs);
    EXPECT_EQ(record.position[0], Vector3(0, -1, 0)); // corner 0 - corner 3
    EXPECT_EQ(record.position[1], Vector3(1, 0, 0));  // corner 2 - corner 3
    EXPECT_EQ(record.position[2], Vector3(10, 1, 0)); // corner 3 in the world
    EXPECT_EQ(record.normal[0], Vector3(0, 0, -3));
    EXPECT_EQ(record.normal[2], Vector3(0, 0, 4));
    EXPECT_EQ(record.uv[2], Vector3(0, 1, 0));
    EXPECT_EQ(record.tangentU[2], Vector3(1, 0, 0));
    EXPECT_EQ(record.tangentV[0], Vector3(0, 0, 0)); // all corners share one direction

    // The back side negates the normals; a polygon without normals gets its face normal three times.
    request = ShadeRequest{1, 0, 1, 0};
    defaultMtl->setFieldBits(MaterialX::kColorMap | MaterialX::kBumpMap, false);
    ASSERT_EQ(o->preparePolygon(request, record), 0);
    for (const Vector3& n : record.normal) EXPECT_EQ(n, Vector3(0, 0, -1));
    for (const Vector3& t : record.uv) EXPECT_EQ(t, Vector3(0, 0, 0));
    request = ShadeRequest{1, 1, 0, 0};
    EXPECT_EQ(o->preparePolygon(request, record), -1); // no second fan triangle
}

TEST_F(ObjectPTest, WorldCachesFollowTheWorldMatrix) {
    auto* o = new ObjectP(&scene, "obj");
    addTriangle(*o, 0, true, false);
    o->worldMatrix();
    EXPECT_EQ(o->worldVertices()[1], Vector3(2, 0, 0));
    o->transform().setTranslate(Vector3(0, 0, 5));
    EXPECT_EQ(o->worldVertices()[1], Vector3(2, 0, 0)); // nothing asked for the new world matrix yet
    o->worldMatrix();
    EXPECT_TRUE(o->stateFlags() & ObjectP::kWorldStale);
    EXPECT_EQ(o->worldVertices()[1], Vector3(2, 0, 5));
    EXPECT_FALSE(o->stateFlags() & ObjectP::kWorldStale);
    o->transform().setScale(Vector3(2, 2, 2));
    o->worldMatrix();
    EXPECT_EQ(o->worldNormals()[0], Vector3(0, 0, 0.5));
}

TEST_F(ObjectPTest, WorldNormalsStayPerpendicularToTheTurnedAndStretchedFace) {
    // The face's own normal in the world, from its world corners, is the oracle: the stored normal must turn with
    // the face and follow an uneven scale the way a normal does, not the way a position does.
    auto* o = new ObjectP(&scene, "obj");
    addTriangle(*o, 0, true, false);
    o->transform().setTranslate(Vector3(4, -1, 2));
    o->transform().setRotate(Vector3(30, 45, 60));
    o->transform().setScale(Vector3(1, 3, 0.5));
    o->worldMatrix();
    const Array<Vector3>& corners = o->worldVertices();
    const Vector3 face = (corners[1] - corners[0]).cross(corners[2] - corners[0]).normalized();
    const Vector3 normal = o->worldNormals()[0].normalized();
    EXPECT_NEAR(normal.x, face.x, 1e-9);
    EXPECT_NEAR(normal.y, face.y, 1e-9);
    EXPECT_NEAR(normal.z, face.z, 1e-9);
}

// A renderer's prepared requests place the corners by the matrices prepareShading pins rather than by the world
// caches: positions and normals come out the very numbers of the caches, for a face turned, stretched and moved,
// facing either way, and follow the object when it moves and is prepared again.
TEST_F(ObjectPTest, PreparedRequestsGiveTheCachesNumbers) {
    auto* o = new ObjectP(&scene, "obj");
    addTriangle(*o, 0, true, false);
    o->transform().setTranslate(Vector3(4, -1, 2));
    o->transform().setRotate(Vector3(30, 45, 60));
    o->transform().setScale(Vector3(1, 3, 0.5));
    for (const Vector3 move : {Vector3(0, 0, 0), Vector3(-7, 0.25, 3)}) {
        o->transform().setTranslate(Vector3(4, -1, 2) + move);
        o->worldMatrix();
        o->prepareShading(false);
        for (int32_t backFacing : {0, 1}) {
            ShadeRequest plain{0, 0, backFacing, 0};
            TriangleShading cached;
            ASSERT_EQ(o->preparePolygon(plain, cached), 0);
            ShadeRequest prepared{0, 0, backFacing, 0};
            prepared.prepared = true;
            prepared.material = cached.material;
            TriangleShading pinned;
            ASSERT_EQ(o->preparePolygon(prepared, pinned), 0);
            EXPECT_EQ(std::memcmp(cached.position, pinned.position, sizeof cached.position), 0) << backFacing;
            EXPECT_EQ(std::memcmp(cached.normal, pinned.normal, sizeof cached.normal), 0) << backFacing;
            // The caches themselves are the oracle's numbers: corner 2 and the first normal as they hold them.
            EXPECT_EQ(pinned.position[2], o->worldVertices()[2]);
            EXPECT_EQ(pinned.normal[2], backFacing != 0 ? -o->worldNormals()[2] : o->worldNormals()[2]);
        }
    }
}

// Tangents are made when first asked for: a renderer that prepares the object for tangents finds them in its
// prepared requests, the numbers an unprepared request and the accessors give.
TEST_F(ObjectPTest, TangentsAreMadeForTheRequestsThatReadThem) {
    auto* o = new ObjectP(&scene, "obj");
    addTriangle(*o, 0, true, true); // u grows along x, v along y
    o->addStateFlags(ObjectP::kBoundsStale);
    o->getMesh(0, nullptr);
    o->worldMatrix();
    o->prepareShading(true);
    ShadeRequest prepared{0, 0, 0, 3};
    prepared.prepared = true;
    TriangleShading pinned;
    ASSERT_EQ(o->preparePolygon(prepared, pinned), 0);
    for (int32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(pinned.tangentU[k], Vector3(0, 0, 0)) << k; // corner k less corner 2
        EXPECT_EQ(pinned.tangentV[k], Vector3(0, 0, 0)) << k;
    }
    EXPECT_EQ(pinned.tangentU[2], Vector3(1, 0, 0));
    EXPECT_EQ(pinned.tangentV[2], Vector3(0, 1, 0));
    // Made again after the mesh is, for the accessors as for a renderer.
    // A second face whose u grows along y and v along x.
    PolyMesh& m = o->mesh();
    const Vector3 corners[3] = {{0, 0, 2}, {2, 0, 2}, {0, 2, 2}};
    const Vector3 uvs[3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    int32_t v[3], t[3];
    for (int32_t k = 0; k < 3; ++k) {
        v[k] = m.addVertex(corners[k]);
        t[k] = m.addUV(uvs[k]);
    }
    m.addPolygon(kPolygonFace, 0, 3, v, 3, t, 0, nullptr);
    o->addStateFlags(ObjectP::kBoundsStale);
    o->getMesh(0, nullptr);
    ASSERT_EQ(o->tangentsU().count(), 6);
    EXPECT_EQ(o->tangentsU()[5], Vector3(0, 1, 0));
    o->prepareShading(true);
    ShadeRequest second{1, 0, 0, 3};
    second.prepared = true;
    ASSERT_EQ(o->preparePolygon(second, pinned), 0);
    EXPECT_EQ(pinned.tangentU[2], Vector3(0, 1, 0));
    EXPECT_EQ(pinned.tangentV[2], Vector3(1, 0, 0));
}

TEST_F(ObjectPTest, SaveLinesWriteNoFileAndLoadReadsOnlyRegularFiles) {
    const std::string base = ::testing::TempDir() + "qx_objectp_" + std::to_string(::getpid());
    const std::string target = base + "_saved.obj";
    auto* o = new ObjectP(&scene, "o");
    TextStream in("save \"" + target + "\"");
    EXPECT_EQ(in.runCommandLoop(*o), 0);
    EXPECT_NE(std::string(in.readerMessage()).find("Warning"), std::string::npos);
    struct stat info;
    EXPECT_NE(::stat(target.c_str(), &info), 0);

    // The file an object's own "save" writes is what "load" reads.
    addTriangle(*o, 0, true, true);
    ASSERT_EQ(o->saveMeshFile(target.c_str()), 0);
    ASSERT_TRUE(readMembers(scene, "begin ObjectP\nname \"loaded\"\nload \"" + target + ",1,2\"\nend ObjectP\n"));
    ObjectP* loaded = objectNamed(scene, "loaded");
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->fileName(), target.c_str());
    std::string loadedText, savedText;
    EXPECT_EQ(formatMeshObj(loaded->mesh(), loadedText), 0);
    EXPECT_EQ(formatMeshObj(o->mesh(), savedText), 0);
    EXPECT_EQ(loadedText, savedText);
    std::remove(target.c_str());

    const std::string fifo = base + "_pipe.obj";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A model file that cannot be read (a FIFO is never read) leaves the object empty with a warning naming it;
    // the rest of the text is read.
    ASSERT_TRUE(readMembers(scene, "begin ObjectP\nname \"p\"\nload \"" + fifo + "\"\nend ObjectP\n"));
    ASSERT_NE(objectNamed(scene, "p"), nullptr);
    EXPECT_EQ(objectNamed(scene, "p")->mesh().vertexCount(), 0);
    ::unlink(fifo.c_str());
}

// The warning of a model file that cannot be read carries the reader's reason, so that a person can tell a missing
// file from a damaged one.
TEST_F(ObjectPTest, LoadWarningSaysWhyTheModelFileCannotBeRead) {
    const std::string base = ::testing::TempDir() + "qx_objectp_why_" + std::to_string(::getpid());
    const std::string fifo = base + "_pipe.obj", damaged = base + "_damaged.obj", missing = base + "_missing.obj";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        std::FILE* f = std::fopen(damaged.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", f);
        std::fclose(f);
    }
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {missing, missing + " cannot be opened as a regular file."},
        {fifo, fifo + " cannot be opened as a regular file."},
        {damaged, "OBJ line 4"},
    };
    for (const Case& c : cases) {
        SceneX fresh;
        DiagnosticsCapture capture;
        ASSERT_TRUE(readMembers(fresh, "begin ObjectP\nname \"p\"\nload \"" + c.path + "\"\nend ObjectP\n"));
        const std::string said = capture.errors();
        EXPECT_EQ(said.rfind("Model file " + c.path + " named at byte ", 0), 0u) << said;
        const std::string left = "; its object is left empty. " + c.reason;
        EXPECT_NE(said.find(left), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    }
    ::unlink(fifo.c_str());
    std::remove(damaged.c_str());
}

TEST_F(ObjectPTest, ThirdPartyModelThroughSceneText) {
    auto* o = new ObjectP(&scene, "wuson");
    ASSERT_TRUE(o->loadMeshFile((std::string(QX_TEST_DATA) + "/modelio/obj/WusonOBJ.obj").c_str()).ok());
    o->setFileTypeName("OBJ");
    o->setHardShadingAngle(-1, false);
    const std::string first = written(*o);
    SceneX other;
    ASSERT_TRUE(readMembers(other, first));
    ObjectP* back = objectNamed(other, "wuson");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mesh().polygonCount(), 3732);
    EXPECT_TRUE(written(*back) == first); // (a failure would print two long texts)
}

TEST_F(ObjectPTest, CopiesCarryTheSlotsByMode) {
    auto* gold = new MaterialX(&scene, "gold");
    gold->setTransparency(0.25);
    auto* o = new ObjectP(&scene, "obj");
    o->setMaterial(1, "gold");
    o->setMaterial(2, "nothing");
    addTriangle(*o, 1, false, false);

    // Into another scene: mode 0 copies the missing material along, a slot naming nothing gets the default.
    SceneX other;
    ObjectP copy(&other, *o, CopyMode::kOverwrite);
    MaterialX* copied = copy.material(1);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, gold);
    EXPECT_EQ(copied->transparency(), 0.25);
    EXPECT_STREQ(copy.materialRef(2)->name(), "defaultMtl");
    EXPECT_EQ(copy.mesh().polygonCount(), 1);
    EXPECT_EQ(copy.changeStamp(), 1u);

    // Mode 5 keeps the source's own handles.
    SceneX third;
    ObjectP same(&third, *o, CopyMode::kSnapshot);
    EXPECT_TRUE(same.materialRef(1)->sameEntry(*o->materialRef(1)));

    // Merge mode 0 onto an existing object gives a same-named material there the source's values; the other
    // modes only name it.
    gold->setTransparency(0.75);
    auto* existing = new ObjectP(&other, "existing");
    existing->assignWithMode(*o);
    EXPECT_EQ(existing->material(1)->transparency(), 0.25);
    existing->assign(*o);
    EXPECT_EQ(existing->material(1)->transparency(), 0.75);
    EXPECT_EQ(existing->mesh().polygonCount(), 1);

    ObjectP named(&scene, "named", *o);
    EXPECT_TRUE(named.sameMaterials(1, *o));
    EXPECT_FALSE(named.sameMaterials(0, *o));
    named.setMaterial(0, "gold");
    EXPECT_FALSE(named.sameMaterials(1, *o));
}

TEST_F(ObjectPTest, BlockMismatchesFailTheCommand) {
    struct Case {
        const char* text;
        const char* keyword;
    } cases[] = {
        {"begin ObjectP\nbegin GeometryCmdX\n", "begin"},
        {"begin ObjectP\nend ObjectX\n", "end"},
        {"begin ObjectP\nbegin GeometryCmd\nend ObjectP\n", "end"},
    };
    for (const Case& c : cases) {
        SceneX other;
        std::string why;
        EXPECT_FALSE(readMembers(other, c.text, &why)) << c.text;
        EXPECT_NE(why.find(std::string("<<") + c.keyword + ">>"), std::string::npos) << why;
    }
}

TEST_F(ObjectPTest, RenderCacheKeyFollowsTheMesh) {
    auto* o = new ObjectP(&scene, "obj");
    o->setRenderCacheKey(7);
    int32_t key = 0;
    uint32_t stamp = 0;
    o->renderCache(&key, &stamp);
    EXPECT_EQ(key, 7);
    EXPECT_EQ(stamp, o->changeStamp());

    ObjectP named(&scene, "named", *o);
    named.renderCache(&key, &stamp);
    EXPECT_EQ(key, 7);
    EXPECT_EQ(stamp, 1u);

    // A changed mesh drops the key and takes a new stamp.
    const std::string path = ::testing::TempDir() + "qx_objectp_cache_" + std::to_string(::getpid()) + ".obj";
    addTriangle(*o, 0, false, false);
    ASSERT_EQ(o->saveMeshFile(path.c_str()), 0);
    const uint32_t before = o->changeStamp();
    ASSERT_TRUE(o->loadMeshFile(path.c_str()).ok());
    std::remove(path.c_str());
    o->renderCache(&key, &stamp);
    EXPECT_EQ(key, 0);
    EXPECT_NE(o->changeStamp(), before);
    EXPECT_EQ(o->mesh().polygonCount(), 2); // loading adds to what the mesh holds
}

TEST_F(ObjectPTest, MarkChangedMarksTheSlotMaterials) {
    auto* o = new ObjectP(&scene, "obj");
    auto* gold = new MaterialX(&scene, "gold");
    auto* unused = new MaterialX(&scene, "unused");
    o->setMaterial(2, "gold");
    o->markChanged();
    EXPECT_TRUE(o->isChanged());
    EXPECT_TRUE(gold->isChanged());
    EXPECT_TRUE(defaultMtl->isChanged());
    EXPECT_FALSE(unused->isChanged());
}

// The whole path through files: a model written into a project-like file and read back by the file stream's own
// tokenizer, whose chunks and comments the memory stream does not have.
TEST_F(ObjectPTest, FileStreamRoundTrip) {
    auto* o = new ObjectP(&scene, "wuson");
    ASSERT_TRUE(o->loadMeshFile((std::string(QX_TEST_DATA) + "/modelio/obj/WusonOBJ.obj").c_str()).ok());
    o->setFileTypeName("OBJ");
    o->setOrigName("C:\\models\\\"wuson\"");
    const std::string path = ::testing::TempDir() + "qx_objectp_file_" + std::to_string(::getpid()) + ".txt";
    {
        DiskFile file(path.c_str());
        ASSERT_EQ(file.create(), 0);
        FileSceneStream out(nullptr);
        out.pop();
        EXPECT_EQ(out.setOutput(&file), 0);
        ASSERT_EQ(scene.writeObject(out), 0);
        file.close();
    }
    SceneX back;
    {
        DiskFile file(path.c_str());
        ASSERT_EQ(file.openRead(), 0);
        FileSceneStream in(nullptr);
        in.pop();
        EXPECT_EQ(in.setInput(&file), 0);
        char token[64];
        ASSERT_EQ(in.readToken(token, sizeof token), 0); // "begin"
        ASSERT_EQ(in.readToken(token, sizeof token), 0); // "SceneX"
        ASSERT_EQ(readSceneFromStream(in, back), 0) << in.readerMessage();
    }
    std::remove(path.c_str());
    ObjectP* copy = objectNamed(back, "wuson");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->origName(), "C:\\models\\\"wuson\"");
    EXPECT_TRUE(written(*copy) == written(*o));
}

} // namespace
} // namespace qx
