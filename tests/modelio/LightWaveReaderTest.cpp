#include "modelio/LightWaveFile.h"

#include "LwoBytes.h"
#include "ModelTestSupport.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/object/ObjectP.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qx {
namespace {

using test::LwoBuilder;
using test::outwardNormalShare;
using test::signedVolume;

class LwoReaderTest : public ::testing::Test {
protected:
    ReadError readBytes(const std::vector<uint8_t>& bytes, float angle = 20.0f) {
        return readLwoBytes(bytes.data(), bytes.size(), "test.lwo", scene.rootGroup(), created, angle);
    }
    ObjectP* object(int32_t i) { return created.at(i); }
    std::string name(int32_t i) { return object(i)->name(); }
    int32_t faces() {
        int32_t n = 0;
        for (int32_t i = 0; i < created.count(); ++i) n += object(i)->mesh().polygonCount();
        return n;
    }

    SceneX scene;
    PtrArrayOf<ObjectP> created;
};

// One square in the xy plane at z = 3, as points 0..3.
const std::vector<float> kSquare = {0, 0, 3, 1, 0, 3, 1, 1, 3, 0, 1, 3};

std::vector<uint8_t> lwobTwoSurfaces() {
    LwoBuilder b("LWOB");
    b.points({0, 0, 3, 1, 0, 3, 1, 1, 3, 0, 1, 3, 2, 0, 3, 2, 1, 3});
    b.tags({"Red", "Blue"}, "SRFS");
    size_t at = b.begin("POLS");
    for (auto [first, surface] : {std::pair{0, 1}, std::pair{1, 2}}) {
        b.w.u16(4);
        const int32_t corners[2][4] = {{0, 1, 2, 3}, {1, 4, 5, 2}};
        for (int32_t k : corners[first]) b.w.u16(static_cast<uint16_t>(k));
        b.w.u16(static_cast<uint16_t>(surface));
    }
    b.end(at);
    for (const char* surface : {"Red", "Blue"}) {
        at = b.begin("SURF");
        b.w.s0(surface);
        b.w.id("COLR");
        b.w.u16(4);
        b.w.u8(255), b.w.u8(0), b.w.u8(51), b.w.u8(0);
        b.end(at);
    }
    return b.finish();
}

TEST_F(LwoReaderTest, LwobSurfacesBecomeObjectsWithTheirMaterials) {
    ASSERT_TRUE(readBytes(lwobTwoSurfaces()).ok());
    ASSERT_EQ(created.count(), 2);
    EXPECT_EQ(name(0), "LWO group");
    EXPECT_EQ(name(1), "LWO group.1");
    EXPECT_STREQ(object(0)->origName(), "LWO group");
    EXPECT_STREQ(object(1)->origName(), "LWO group");
    ASSERT_NE(object(0)->material(0), nullptr);
    EXPECT_STREQ(object(0)->material(0)->name(), "Red");
    EXPECT_STREQ(object(1)->material(0)->name(), "Blue");
    EXPECT_FLOAT_EQ(scene.findMaterial("Red")->diffuse().b, 0.2f);
    EXPECT_STREQ(object(0)->fileName(), "test.lwo");
    // The file's z is mirrored and its corners turned round (the points come in the order the corners use them);
    // the mesh keeps the file's coordinates otherwise.
    const PolyMesh& mesh = object(0)->mesh();
    ASSERT_EQ(mesh.vertexCount(), 4);
    EXPECT_EQ(mesh.getVertex(0), Vector3(0, 1, -3));
    EXPECT_EQ(mesh.getVertex(2), Vector3(1, 0, -3));
    // The pivot is the centre of the object's box, and the object has not moved.
    EXPECT_EQ(object(0)->transform().origin(), Vector3(0.5, 0.5, -3));
    EXPECT_EQ(object(0)->worldMatrix(), Matrix4());
}

TEST_F(LwoReaderTest, UnnamedLayersAreNumberedAcrossTheImport) {
    LwoBuilder b("LWO2");
    b.tags({"A", "B"});
    for (const char* layer : {"", "Named", ""}) {
        b.layer(layer);
        b.points(kSquare);
        b.faces({{0, 1, 2}, {0, 2, 3}});
        b.ptag("SURF", {{0, 0}, {1, 1}});
    }
    ASSERT_TRUE(readBytes(b.finish()).ok());
    ASSERT_EQ(created.count(), 6);
    const char* expected[] = {"Object 1", "Object 2", "Named", "Named.1", "Object 5", "Object 6"};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(name(i), expected[i]) << i;
    EXPECT_STREQ(object(3)->origName(), "Named");
}

TEST_F(LwoReaderTest, GlossAndLevelsConvertInBothForms) {
    // LWOB levels are 1/256 steps, LWO2 floats; 128/256 and 0.5 give the same exponent.
    LwoBuilder a("LWOB");
    size_t at = a.begin("SURF");
    a.w.s0("Old");
    for (auto [id, v] : {std::pair{"GLOS", 128}, std::pair{"SPEC", 64}, std::pair{"TRAN", 32}, std::pair{"REFL", 16}}) {
        a.w.id(id);
        a.w.u16(2);
        a.w.u16(static_cast<uint16_t>(v));
    }
    a.end(at);
    ASSERT_TRUE(readBytes(a.finish()).ok());

    LwoBuilder b("LWO2");
    at = b.begin("SURF");
    b.w.s0("New");
    b.w.s0("");
    for (auto [id, v] : {std::pair{"GLOS", 0.5f}, std::pair{"SPEC", 0.25f}, std::pair{"DIFF", 0.5f}}) {
        b.w.id(id);
        b.w.u16(6);
        b.w.f32(v);
        b.w.u16(0);
    }
    b.w.id("COLR");
    b.w.u16(14);
    for (float c : {1.0f, 0.5f, 0.25f}) b.w.f32(c);
    b.w.u16(0);
    b.end(at);
    ASSERT_TRUE(readBytes(b.finish()).ok());

    double exponent = 0, strength = 0;
    scene.findMaterial("Old")->specular(exponent, strength);
    EXPECT_DOUBLE_EQ(exponent, 101.0);
    EXPECT_DOUBLE_EQ(strength, 0.25);
    EXPECT_DOUBLE_EQ(scene.findMaterial("Old")->transparency(), 0.125);
    EXPECT_DOUBLE_EQ(scene.findMaterial("Old")->reflectivity(), 0.0625);
    scene.findMaterial("New")->specular(exponent, strength);
    EXPECT_DOUBLE_EQ(exponent, 101.0);
    EXPECT_DOUBLE_EQ(strength, 0.25);
    const ColorRGBA& c = scene.findMaterial("New")->diffuse();
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.b, 0.125f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
}

TEST_F(LwoReaderTest, SmoothingAngleBelongsToItsSurfaceWhereverItsChunkStands) {
    // Two layers, then the surfaces: only the first surface gives SMAN 0.5 radians.
    LwoBuilder b("LWO2");
    b.tags({"Smooth", "Plain"});
    for (uint16_t tag : {0, 1}) {
        b.layer(tag == 0 ? "first" : "second");
        b.points(kSquare);
        b.faces({{0, 1, 2, 3}});
        b.ptag("SURF", {{0, tag}});
    }
    size_t at = b.begin("SURF");
    b.w.s0("Smooth");
    b.w.s0("");
    b.w.id("SMAN");
    b.w.u16(4);
    b.w.f32(0.5f);
    b.end(at);
    ASSERT_TRUE(readBytes(b.finish(), 33.0f).ok());
    ASSERT_EQ(created.count(), 2);
    EXPECT_NEAR(object(0)->hardShadingAngle(), 28.6479, 1e-3);
    EXPECT_DOUBLE_EQ(object(1)->hardShadingAngle(), 33.0);
}

TEST_F(LwoReaderTest, ConcaveQuadArrivesAsConvexPieces) {
    LwoBuilder b("LWO2");
    b.tags({"S"});
    b.layer("L");
    // An arrowhead: corner 2 points back into the quad.
    b.points({0, 0, 0, 2, 1, 0, 0.5f, 1, 0, 0, 2, 0});
    b.faces({{0, 1, 2, 3}});
    b.ptag("SURF", {{0, 0}});
    ASSERT_TRUE(readBytes(b.finish()).ok());
    ASSERT_EQ(created.count(), 1);
    EXPECT_GE(object(0)->mesh().polygonCount(), 2);
    EXPECT_EQ(object(0)->mesh().vertexCount(), 4);
}

TEST_F(LwoReaderTest, OtherTagTypesAndTextureMapsLeaveSectionsAndNoCoordinates) {
    LwoBuilder b("LWO2");
    b.tags({"A", "B"});
    b.layer("L");
    b.points(kSquare);
    b.faces({{0, 1, 2}, {0, 2, 3}});
    b.ptag("SURF", {{0, 0}, {1, 1}});
    b.ptag("PART", {{0, 1}, {1, 0}});
    b.ptag("SMGP", {{0, 1}});
    size_t at = b.begin("VMAP");
    b.w.id("TXUV");
    b.w.u16(2);
    b.w.s0("uv");
    for (uint16_t i = 0; i < 4; ++i) b.w.vx(i), b.w.f32(0.5f), b.w.f32(0.5f);
    b.end(at);
    ASSERT_TRUE(readBytes(b.finish()).ok());
    ASSERT_EQ(created.count(), 2);
    EXPECT_STREQ(object(0)->materialRef(0)->name(), "A");
    EXPECT_EQ(object(0)->mesh().uvCount(), 0);
    EXPECT_EQ(object(1)->mesh().uvCount(), 0);
}

TEST_F(LwoReaderTest, MaterialNameEndingInDigitTakesADotWhenTaken) {
    new MaterialX(&scene, "Mat1");
    LwoBuilder b("LWO2");
    b.tags({"Mat1"});
    b.layer("L");
    b.points(kSquare);
    b.faces({{0, 1, 2, 3}});
    b.ptag("SURF", {{0, 0}});
    size_t at = b.begin("SURF");
    b.w.s0("Mat1");
    b.w.s0("");
    b.end(at);
    ASSERT_TRUE(readBytes(b.finish()).ok());
    EXPECT_NE(scene.findMaterial("Mat1.1"), nullptr);
    ASSERT_EQ(created.count(), 1);
    EXPECT_STREQ(object(0)->materialRef(0)->name(), "Mat1");
}

// Bad counts and indices: every case reads, keeps the sound polygons and drops the rest.
TEST_F(LwoReaderTest, BadIndicesAndMisplacedChunksAreDroppedNotTrusted) {
    LwoBuilder b("LWO2");
    b.tags({"S"});
    // Geometry before any LAYR gets a layer of its own.
    b.points(kSquare);
    b.faces({{0, 1, 2}, {0, 1, 9}, {0, 2, 3}}); // the middle one names a missing point
    b.ptag("SURF", {{0, 0}, {1, 0}, {2, 0}, {7, 0}, {0xFFFFFF, 0}});
    // A tag pair of a layer with no polygons yet.
    b.layer("empty");
    b.ptag("SURF", {{0, 0}});
    ASSERT_TRUE(readBytes(b.finish()).ok());
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(name(0), "LWO group");
    EXPECT_EQ(faces(), 2);
}

TEST_F(LwoReaderTest, FilesCutShortAndSizesBeyondTheFileAreRefused) {
    std::vector<uint8_t> bytes = lwobTwoSurfaces();
    // A file cut past its form header would pass for a smaller model: it is refused and makes nothing, not even
    // the materials of the surfaces before the cut. Fewer bytes than a header hold no chunk at all: no file of the
    // format, refused as well.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SceneX local;
        PtrArrayOf<ObjectP> made;
        const int32_t materials = local.materialCount();
        ASSERT_EQ(readLwoBytes(bytes.data(), n, "t", local.rootGroup(), made, 20.0f).code(), ReadCode::kTruncated) << n;
        EXPECT_EQ(made.count(), 0) << n;
        EXPECT_EQ(local.materialCount(), materials) << n;
    }
    // A chunk that claims 4 GB is a file cut short too.
    LwoBuilder b("LWO2");
    b.tags({"S"});
    b.points(kSquare);
    b.faces({{0, 1, 2}});
    b.ptag("SURF", {{0, 0}});
    size_t at = b.begin("PNTS");
    b.w.f32(1);
    b.end(at);
    std::vector<uint8_t> big = b.finish();
    ASSERT_TRUE(readBytes(big).ok());
    EXPECT_EQ(created.count(), 1);
    big[at] = big[at + 1] = big[at + 2] = big[at + 3] = 0xFF;
    SceneX local;
    PtrArrayOf<ObjectP> made;
    EXPECT_FALSE(readLwoBytes(big.data(), big.size(), "t", local.rootGroup(), made, 20.0f).ok());
    EXPECT_EQ(made.count(), 0);
}

TEST_F(LwoReaderTest, LongNamesAndManyTagsAreKept) {
    const std::string longName(300, 'n');
    LwoBuilder b("LWO2");
    std::vector<std::string> tags;
    for (int i = 0; i < 150; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "T%d", i);
        tags.emplace_back(tag);
    }
    tags.push_back(longName);
    b.tags(tags);
    b.layer(longName);
    b.points(kSquare);
    b.faces({{0, 1, 2}, {0, 2, 3}});
    b.ptag("SURF", {{0, 149}, {1, 150}});
    ASSERT_TRUE(readBytes(b.finish()).ok());
    ASSERT_EQ(created.count(), 2);
    EXPECT_STREQ(object(0)->materialRef(0)->name(), "T149");
    EXPECT_EQ(std::string(object(1)->materialRef(0)->name()), longName.substr(0, 255));
    EXPECT_EQ(name(0), longName.substr(0, 255));
}

TEST_F(LwoReaderTest, LwobDetailPolygonsAndOversizedSubChunksAreSkipped) {
    LwoBuilder b("LWOB");
    b.points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.2f, 0.2f, 0, 0.4f, 0.2f, 0, 0.4f, 0.4f, 0});
    b.tags({"S"}, "SRFS");
    size_t at = b.begin("POLS");
    // A square with surface -1 and one detail triangle, then another triangle of surface 1.
    for (int k : {4, 0, 1, 2, 3}) b.w.u16(static_cast<uint16_t>(k));
    b.w.u16(0xFFFF), b.w.u16(1);
    for (int k : {3, 4, 5, 6, 1}) b.w.u16(static_cast<uint16_t>(k));
    for (int k : {3, 0, 1, 2, 1}) b.w.u16(static_cast<uint16_t>(k));
    b.end(at);
    at = b.begin("SURF");
    b.w.s0("S");
    // A COLR that states 8 bytes: the following GLOS is still found.
    b.w.id("COLR");
    b.w.u16(8);
    for (int i = 0; i < 8; ++i) b.w.u8(static_cast<uint8_t>(i == 0 ? 255 : 0));
    b.w.id("GLOS");
    b.w.u16(2);
    b.w.u16(128);
    b.end(at);
    ASSERT_TRUE(readBytes(b.finish()).ok());
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(faces(), 2) << "the square and the last triangle; the detail is gone";
    double exponent = 0, strength = 0;
    scene.findMaterial("S")->specular(exponent, strength);
    EXPECT_DOUBLE_EQ(exponent, 101.0);
    EXPECT_FLOAT_EQ(scene.findMaterial("S")->diffuse().r, 1.0f);
}

TEST_F(LwoReaderTest, FilesThatAreNotLightWaveGiveNothing) {
    EXPECT_EQ(read_lwo("/nonexistent/file.lwo", scene.rootGroup(), created, nullptr).code(), ReadCode::kCannotOpen);
    const std::string folder = std::string(QX_TEST_DATA) + "/modelio/lwo";
    EXPECT_FALSE(read_lwo(folder.c_str(), scene.rootGroup(), created, nullptr).ok()) << "a directory";
    LwoBuilder b("ILBM");
    b.points(kSquare);
    EXPECT_TRUE(readBytes(b.finish()).ok());
    // An empty file, or one shorter than a chunk header, is no model: refused, not a model of no objects.
    for (size_t n = 0; n < 8; ++n) EXPECT_EQ(readBytes(std::vector<uint8_t>(n, 'F')).code(), ReadCode::kTruncated) << n;
    EXPECT_EQ(created.count(), 0);
}

struct RealFile {
    const char* file;
    int32_t objects;
    int32_t materials; // made by the import
    int32_t vertices;
};

// Counts of the assimp models: one object per layer and surface, the points each object uses.
TEST_F(LwoReaderTest, RealFiles) {
    const RealFile cases[] = {
        {"ConcavePolygon.lwo", 1, 1, 64},
        {"sphere_with_mat_gloss_10pc.lwo", 1, 1, 266},
        {"sphere_with_mat_gloss_50pc.lwo", 1, 1, 266},
        {"hierarchy.lwo", 4, 3, 290},
        {"concave_polygon.lwo", 1, 1, 64},
        {"boxuv.lwo", 1, 1, 24},
        {"transparency.lwo", 1, 1, 274},
        {"UglyVertexColors.lwo", 3, 3, 1962},
    };
    for (const RealFile& c : cases) {
        SceneX local;
        PtrArrayOf<ObjectP> made;
        const int32_t before = local.materialCount();
        const std::string path = (std::string(QX_TEST_DATA) + "/modelio/lwo/") + c.file;
        ASSERT_TRUE(read_lwo(path.c_str(), local.rootGroup(), made, nullptr).ok()) << c.file;
        int32_t vertices = 0;
        for (int32_t i = 0; i < made.count(); ++i) vertices += made.at(i)->mesh().vertexCount();
        EXPECT_EQ(made.count(), c.objects) << c.file;
        EXPECT_EQ(local.materialCount() - before, c.materials) << c.file;
        EXPECT_EQ(vertices, c.vertices) << c.file;
    }
}

TEST_F(LwoReaderTest, RealGlossLevels) {
    // The two spheres differ only in their surface's GLOS, 16 and 256 (of 256).
    const std::pair<const char*, double> cases[] = {{"sphere_with_mat_gloss_10pc.lwo", 16.0 / 256 * 198 + 2},
                                                    {"sphere_with_mat_gloss_50pc.lwo", 200.0}};
    for (auto [file, exponent] : cases) {
        SceneX local;
        PtrArrayOf<ObjectP> made;
        const std::string path = (std::string(QX_TEST_DATA) + "/modelio/lwo/") + file;
        ASSERT_TRUE(read_lwo(path.c_str(), local.rootGroup(), made, nullptr).ok());
        ASSERT_EQ(made.count(), 1);
        MaterialX* m = made.at(0)->material(0);
        ASSERT_NE(m, nullptr);
        double e = 0, strength = 0;
        m->specular(e, strength);
        EXPECT_NEAR(e, exponent, 1e-4) << file;
        EXPECT_DOUBLE_EQ(strength, 1.0);
        EXPECT_FLOAT_EQ(m->diffuse().g, 128.0f / 255.0f);
        // SMAN 1.5626 radians.
        EXPECT_NEAR(made.at(0)->hardShadingAngle(), 89.53, 0.01);
    }
}

// Closed models of both forms, as other programs wrote them: the faces turn counter-clockwise seen from outside
// (a positive enclosed volume) and the normals made from them point outward.
TEST_F(LwoReaderTest, RealClosedModelsFaceOutward) {
    const char* const files[] = {"boxuv.lwo", "sphere_with_mat_gloss_10pc.lwo", "transparency.lwo"};
    qx::test::eachCase(files, [](const char* file) {
        SceneX local;
        PtrArrayOf<ObjectP> made;
        const std::string path = std::string(QX_TEST_DATA) + "/modelio/lwo/" + file;
        ASSERT_TRUE(read_lwo(path.c_str(), local.rootGroup(), made, nullptr).ok());
        ASSERT_EQ(made.count(), 1);
        const PolyMesh& mesh = made.at(0)->mesh();
        EXPECT_GT(signedVolume(mesh), 0.0) << file;
        EXPECT_EQ(outwardNormalShare(mesh), 1.0) << file;
    });
}

// A file of one cube, written by hand in the format's own order (clockwise seen from outside, in its left-handed
// space): the cube's volume, positive, and every face's corners in the order that gives it.
TEST_F(LwoReaderTest, AHandWrittenCubeFacesOutwardWithItsCornersTurnedRound) {
    for (const char* form : {"LWO2", "LWOB"}) {
        LwoBuilder b(form);
        const bool lwo2 = std::string(form) == "LWO2";
        b.tags({"S"}, lwo2 ? "TAGS" : "SRFS");
        std::vector<float> corners;
        for (int32_t i = 0; i < 8; ++i)
            for (float c : {float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)}) corners.push_back(c);
        b.points(corners);
        // Clockwise seen from outside in the file's space: the z axis points away from the viewer there.
        const std::vector<std::vector<uint32_t>> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                          {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        if (lwo2) {
            b.faces(faces);
            std::vector<std::pair<uint32_t, uint16_t>> tags;
            for (uint32_t f = 0; f < faces.size(); ++f) tags.push_back({f, 0});
            b.ptag("SURF", tags);
        } else {
            const size_t at = b.begin("POLS");
            for (const auto& face : faces) {
                b.w.u16(static_cast<uint16_t>(face.size()));
                for (uint32_t k : face) b.w.u16(static_cast<uint16_t>(k));
                b.w.u16(1);
            }
            b.end(at);
        }
        created.clear();
        SceneX local;
        const std::vector<uint8_t> bytes = b.finish();
        ASSERT_TRUE(readLwoBytes(bytes.data(), bytes.size(), "cube.lwo", local.rootGroup(), created, 20.0f).ok());
        ASSERT_EQ(created.count(), 1) << form;
        const PolyMesh& mesh = object(0)->mesh();
        EXPECT_NEAR(signedVolume(mesh), 1.0, 1e-12) << form;
        ASSERT_EQ(mesh.polygonCount(), 6) << form;
        // The first face, (0, 2, 3, 1) in the file, comes back as (1, 3, 2, 0) with z negated.
        const PolyMesh::Polygon& first = mesh.polygon(0);
        ASSERT_EQ(first.count(), 4);
        const Vector3 expected[4] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
        const Vector3 offset = mesh.getVertex(first.vertexList()[3]);
        for (int32_t k = 0; k < 4; ++k) {
            const Vector3 p = mesh.getVertex(first.vertexList()[k]) - offset;
            EXPECT_EQ(p, expected[k]) << form << " corner " << k;
        }
        created.clear();
    }
}

} // namespace
} // namespace qx
