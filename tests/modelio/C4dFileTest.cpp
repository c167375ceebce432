/*
 * Checks the C4D model writer and reader separately and against each other. Exports go through
 * write_c4d to a file, whose bytes are taken apart by level() into chunks and compared with ids,
 * sizes and fields worked out from the source object. Some exports are then read into a second
 * scene and compared in world space, since the file may split an object and restate its transform.
 * The reader is also fed files put together in memory by C4dBuilder, which can hold what the
 * writer does not produce: old versions, unknown chunks, bad indices, false counts and cut ends.
 */
#include "modelio/C4dFile.h"

#include "modelio/IffCursor.h"
#include "modelio/LightWaveFile.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/object/ObjectP.h"
#include "tests/modelio/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace qx {
namespace {

// The data member is an offset into the whole file, not a pointer, so nested levels can be walked
// over the same buffer. The size leaves out the eight header bytes.
struct C4dChunk {
    uint32_t id;
    uint32_t size;
    size_t data;
};

// The chunks of one level from offset to an end chunk or the end of range.
std::vector<C4dChunk> level(const std::vector<uint8_t>& b, size_t from, size_t to) {
    std::vector<C4dChunk> out;
    // The cursor ends at the level's limit, so a chunk inside a container cannot be followed into
    // the container's neighbours.
    IffCursor c(b.data(), to);
    (void)c.seek(from);
    while (c.remaining() >= 8) {
        const uint32_t word = c.u32(), size = c.u32();
        // Only the low 24 bits count as the id: 0x0100139C is chunk 5020. An id of zero is the end
        // chunk and is not listed.
        if ((word & 0xFFFFFF) == 0) break;
        // Recorded before the skip, so a chunk that claims more than its level holds is still
        // listed, as the last one.
        out.push_back({word & 0xFFFFFF, size, c.position()});
        if (!c.skip(size)) break;
    }
    return out;
}

Vector3 readC4dTestVector(IffCursor& c) {
    // Three declarators in one declaration are read in order. As arguments of the constructor
    // call, the reads could happen in any order.
    const float x = c.f32(), y = c.f32(), z = c.f32();
    return Vector3(x, y, z);
}

std::vector<uint8_t> hex(const char* text) {
    std::vector<uint8_t> out;
    // Two digits make a byte, so "07d0" gives 0x07 and 0xd0. A single digit left at the end is
    // ignored.
    for (size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(text + i, 2), nullptr, 16)));
    return out;
}

// Chunks 2000 and 4000 with their headers, written out by hand from their field tables.
constexpr const char* kChunk2000 =
    "000007d0000000844416000043c80000c41600003f8000003f8000003f8000003f490fdbbedf66f200000000424800000000"
    "000000000000000000033f800000000000000000000000000000000000050000000000010100000001010000001900000000"
    "3f800000000000000000000000000000000000050101010001010100010101000101010001010100";
constexpr const char* kChunk4000 =
    "00000fa0000000a30000000300000140000000f0000000030000000100000006000000020000000200000002000000000000"
    "0006000000060000000000000000000000190000000000000000000000030000000000000000000000000000000000000000"
    "0001000000043f80000001010101010000000040800000404000003f8000003f8000003f8000003e19999a000000003f8000"
    "00000000003f800000000000000000002400000003";

class C4dTest : public test::BinaryExportTest {
protected:
    C4dTest() : BinaryExportTest("c4d-", "out.c4d") {}

    // Returns what write_c4d answers: 0 for a written file, -1 for a refused one. The angle is in
    // degrees, though the file holds radians.
    int32_t write(std::vector<ObjectP*> objects, float angle = 20.0f) {
        PtrArrayOf<MappedObject> list;
        for (ObjectP* o : objects) list.push(o);
        return write_c4d(path.c_str(), list, angle, true);
    }
    // The first 16 bytes are the file header: two ids, the size and the version.
    std::vector<C4dChunk> top(const std::vector<uint8_t>& b) { return level(b, 16, b.size()); }
    std::vector<C4dChunk> inside(const std::vector<uint8_t>& b, const C4dChunk& c) {
        return level(b, c.data, c.data + c.size);
    }
};

TEST_F(C4dTest, HeaderFixedChunksAndSizes) {
    ASSERT_EQ(write({cube("box", false)}), 0);
    const std::vector<uint8_t> b = bytes();
    IffCursor c(b.data(), b.size());
    EXPECT_EQ(c.u32(), iffId("MC50"));
    // The size in the header leaves out those 16 bytes.
    EXPECT_EQ(c.u32(), b.size() - 16);
    EXPECT_EQ(c.u32(), iffId("DOK5"));
    EXPECT_EQ(c.u32(), 5190u);
    const std::vector<C4dChunk> chunks = top(b);
    // One object chunk and the two fixed ones, 2000 and 4000. The end chunk is not counted.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].id, 5020u);
    // L = 13 ("box-Section 1"), n = 8, P = 8 + 8 + 6 x 8.
    EXPECT_EQ(chunks[0].size, 13u + 20u * 8u + 251u + 64u);
    // The fixed document and render chunks, byte for byte, then the end chunk.
    const std::vector<uint8_t> k2000 = hex(kChunk2000), k4000 = hex(kChunk4000);
    // The data offset lies behind the header, so 8 is taken off: the expected bytes include the id
    // and the size, hence the lengths 140 and 171.
    const size_t at2000 = chunks[1].data - 8, at4000 = chunks[2].data - 8;
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + static_cast<long>(at2000), b.begin() + static_cast<long>(at2000 + 140)),
              k2000);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + static_cast<long>(at4000), b.begin() + static_cast<long>(at4000 + 171)),
              k4000);
    // Nothing follows but the end chunk of eight bytes.
    EXPECT_EQ(b.size(), at4000 + 171 + 8);
}

// Without normals the six faces share the cube's 8 corners. With normals a corner needs a point
// for each face it belongs to, 6 x 4 = 24. The face count and the order of the sub-chunks stay the
// same.
TEST_F(C4dTest, CubeIsSixQuadsOfDistinctCorners) {
    for (bool normals : {false, true}) {
        ObjectP* o = cube(normals ? "n" : "p", normals);
        ASSERT_EQ(write({o}), 0);
        const std::vector<uint8_t> b = bytes();
        const std::vector<C4dChunk> parts = inside(b, top(b)[0]);
        std::vector<uint32_t> ids;
        for (const C4dChunk& p : parts) ids.push_back(p.id);
        // The list has no 5601, as there are no triangles.
        EXPECT_EQ(ids, (std::vector<uint32_t>{5100, 5021, 5602, 5618, 5600, 5612, 5616}));
        IffCursor quads(b.data() + parts[2].data, parts[2].size);
        EXPECT_EQ(quads.u32(), 6u);
        IffCursor points(b.data() + parts[4].data, parts[4].size);
        EXPECT_EQ(points.u32(), normals ? 24u : 8u);
        delete o;
    }
}

// A face with more than four corners is split from its first corner: 0, 1, 2, 3 becomes a quad and
// the remaining 0, 3, 4 a triangle.
TEST_F(C4dTest, PentagonIsAQuadAndATriangle) {
    auto* o = new ObjectP(&scene, "pent");
    std::vector<int32_t> v;
    for (int32_t i = 0; i < 5; ++i)
        v.push_back(o->mesh().addVertex(Vector3(std::cos(i * 1.2566), std::sin(i * 1.2566), 0)));
    o->mesh().addPolygon(kPolygonFace, 0, 5, v.data(), 0, nullptr, 0, nullptr);
    ASSERT_EQ(write({o}), 0);
    const std::vector<uint8_t> b = bytes();
    const std::vector<C4dChunk> parts = inside(b, top(b)[0]);
    ASSERT_EQ(parts[2].id, 5602u);
    ASSERT_EQ(parts[3].id, 5601u);
    IffCursor quad(b.data() + parts[2].data, parts[2].size);
    EXPECT_EQ(quad.u32(), 1u);
    (void)quad.u32();
    // The reads stand in a braced list, which is evaluated from left to right, so they follow the
    // order in the file.
    EXPECT_EQ(std::vector<uint16_t>({quad.u16(), quad.u16(), quad.u16(), quad.u16()}),
              (std::vector<uint16_t>{0, 1, 2, 3}));
    IffCursor tri(b.data() + parts[3].data, parts[3].size);
    EXPECT_EQ(tri.u32(), 1u);
    (void)tri.u32();
    EXPECT_EQ(std::vector<uint16_t>({tri.u16(), tri.u16(), tri.u16()}), (std::vector<uint16_t>{0, 3, 4}));
}

TEST_F(C4dTest, ManyPointsTakeFourByteIndices) {
    // 16,384 quads of their own four points: 65,536 points, quads only.
    auto* o = new ObjectP(&scene, "wide");
    for (int32_t q = 0; q < 16384; ++q) {
        int32_t v[4];
        // The corners are (q, 0), (q + 1, 0), (q + 1, 1) and (q, 1). Neighbouring quads have
        // corners at the same places but as separate vertices, so the count of 65,536 also shows
        // that equal positions are not merged.
        for (int32_t k = 0; k < 4; ++k) v[k] = o->mesh().addVertex(Vector3(q + (k == 1 || k == 2), k >= 2, 0));
        o->mesh().addPolygon(kPolygonFace, 0, 4, v, 0, nullptr, 0, nullptr);
    }
    ASSERT_EQ(write({o}), 0);
    const std::vector<uint8_t> b = bytes();
    const std::vector<C4dChunk> parts = inside(b, top(b)[0]);
    ASSERT_EQ(parts[2].id, 5654u);
    // Four indices of four bytes make 16 bytes a quad, after two leading words.
    EXPECT_EQ(parts[2].size, 16u * 16384u + 8u);
    EXPECT_EQ(parts[3].id, 5618u) << "no triangles, no 5653";
    SceneX other;
    PtrArrayOf<ObjectP> made;
    ASSERT_TRUE(read_c4d(path.c_str(), other.rootGroup(), made).ok());
    ASSERT_EQ(made.count(), 1);
    EXPECT_EQ(made.at(0)->mesh().polygonCount(), 16384);
    EXPECT_EQ(made.at(0)->mesh().vertexCount(), 65536);
}

TEST_F(C4dTest, MaterialChunksAndSurfaceNumbers) {
    auto* m = new MaterialX(&scene, "paint");
    // The exponent is stored as 1 - exponent x 0.005, so 80 is expected as 0.6 below; the strength
    // goes out unchanged.
    m->setSpecular(80.0, 0.2);
    m->setDiffuse(ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f));
    // An imported object's own material goes out with it, as from the other model writers: left out, the exported
    // object would lose the look it has in the scene.
    ObjectP* a = cube("a", false);
    a->setMaterial(0, "paint");
    ObjectP* bare = cube("bare", false); // slots name "defaultMtl": no chunk, index 0
    ASSERT_EQ(write({a, bare}, 20.0f), 0);
    const std::vector<uint8_t> b = bytes();
    const std::vector<C4dChunk> chunks = top(b);
    // Material chunks come before the objects that refer to them by number.
    ASSERT_EQ(chunks[0].id, 5703u);
    const size_t j = c4dPreviewJpeg().size();
    // The 5 is the length of "paint" and j that of the preview. The 195 are four headers or end
    // chunks of 8 bytes, the 19 fixed bytes of the first sub-chunk, and the 66 and 78 of the other
    // two, plus the header of the third: 4 x 8 + 19 + 66 + 78.
    EXPECT_EQ(chunks[0].size, 5u + 195u + j);
    const std::vector<C4dChunk> parts = inside(b, chunks[0]);
    ASSERT_EQ(parts.size(), 3u);
    // The 19 bytes are the name's length word of 2, 13 flag bytes and the preview's length of 4.
    EXPECT_EQ(parts[0].size, 5u + 19u + j);
    EXPECT_EQ(parts[1].size, 66u);
    EXPECT_EQ(parts[2].size, 78u);
    // The colour record takes the first 66 bytes; the two specular floats and a closing word fill
    // the other 12.
    IffCursor spec(b.data() + parts[2].data + 66, 12);
    EXPECT_FLOAT_EQ(spec.f32(), 0.6f);
    EXPECT_FLOAT_EQ(spec.f32(), 0.2f);
    // The preview is a baseline JPEG of 64 x 64.
    const std::span<const uint8_t> jpeg = c4dPreviewJpeg();
    ASSERT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    const std::vector<uint8_t> data(jpeg.begin(), jpeg.end());
    const uint8_t sof0[] = {0xFF, 0xC0};
    auto at = std::search(data.begin(), data.end(), sof0, sof0 + 2);
    ASSERT_NE(at, data.end());
    // After the two marker bytes come the segment length in two bytes and the precision in one.
    // Height and width follow at offset 5, two bytes each.
    EXPECT_EQ(std::vector<uint8_t>(at + 5, at + 9), (std::vector<uint8_t>{0, 64, 0, 64}));

    auto objectParts = [&](const C4dChunk& c) { return inside(b, c); };
    for (size_t k = 1; k <= 2; ++k) {
        const std::vector<C4dChunk> op = objectParts(chunks[k]);
        // The last two sub-chunks are 5612 and 5616. In 5612 two words come before the angle.
        IffCursor angle(b.data() + op[op.size() - 2].data + 8, 4);
        EXPECT_NEAR(angle.f32(), 20.0 * M_PI / 180.0, 1e-6) << "the crease angle in radians";
        IffCursor index(b.data() + op.back().data + 67, 4);
        // Material numbers count from 1, and 0 means that the object names none.
        EXPECT_EQ(index.u32(), k == 1 ? 1u : 0u);
    }
}

TEST_F(C4dTest, RoundTripNamesMatrixAndMaterials) {
    auto* m = new MaterialX(&scene, "paint");
    m->setSpecular(80.0, 0.2);
    m->setDiffuse(ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f));
    ObjectP* o = cube("box", false);
    // Faces 4 and 5 into section 2, with the material.
    auto* two = new ObjectP(&scene, "two");
    for (int32_t i = 0; i < 8; ++i) two->mesh().addVertex(o->mesh().getVertex(i));
    // Section 1 has no faces and so gets no chunk. The names still count by section, which is why
    // the second part is called "two-Section 3" and not 2.
    for (int32_t f = 0; f < 6; ++f)
        two->mesh().addPolygon(kPolygonFace, f < 4 ? 0 : 2, 4, o->mesh().polygon(f).vertexList(), 0, nullptr, 0,
                               nullptr);
    two->setMaterial(2, "paint");
    // Pivot, move, turn and scale are all set, so a mistake in the order in which they are
    // combined moves the points checked at the end.
    two->transform().setOrigin(Vector3(0.5, 0.5, 0.5));
    two->transform().setTranslate(Vector3(1, 2, 3));
    two->transform().setRotate(Vector3(10, 20, 30));
    two->transform().setScale(Vector3(2, 2, 2));
    ASSERT_EQ(write({two}), 0);

    SceneX other;
    // Takes the first part's name in the target scene beforehand. The import then has to choose
    // "two-Section 1.1", while origName keeps the name from the file.
    new ObjectP(&other, "two-Section 1");
    PtrArrayOf<ObjectP> made;
    ASSERT_TRUE(read_c4d(path.c_str(), other.rootGroup(), made).ok());
    ASSERT_EQ(made.count(), 2);
    EXPECT_STREQ(made.at(0)->name(), "two-Section 1.1");
    EXPECT_STREQ(made.at(0)->origName(), "two-Section 1");
    EXPECT_STREQ(made.at(1)->name(), "two-Section 3");
    MaterialX* back = made.at(1)->material(0);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name(), "paint");
    double exponent = 0, strength = 0;
    back->specular(exponent, strength);
    EXPECT_NEAR(exponent, 80.0, 1e-4);
    EXPECT_NEAR(strength, 0.2, 1e-6);
    EXPECT_FLOAT_EQ(back->diffuse().g, 0.5f);
    EXPECT_STREQ(made.at(0)->materialRef(0)->name(), "defaultMtl") << "index 0 leaves the slot alone";
    EXPECT_EQ(made.at(0)->mesh().uvCount(), 0) << "texture points follow the polygons";
    // Every point lands where it was in the world.
    const Matrix4 w = two->worldMatrix();
    // Local coordinates cannot be compared, because the two parts state different transforms. So
    // the first corner of each part is taken to world space and must meet one of the eight
    // original corners there.
    for (int32_t k = 0; k < 2; ++k) {
        ObjectP* r = made.at(k);
        const Matrix4 rw = r->worldMatrix();
        const PolyMesh::Polygon& p = r->mesh().polygon(0);
        const Vector3 got = Matrix4::transformPoint(rw, r->mesh().getVertex(p.vertexList()[0]));
        bool found = false;
        for (int32_t i = 0; i < 8; ++i) {
            const Vector3 want = Matrix4::transformPoint(w, two->mesh().getVertex(i));
            found = found || Vector3::distance(got, want) < 1e-4;
        }
        EXPECT_TRUE(found) << k;
    }
}

// The bytes of a small export, pinned: a cube in two sections, one with a material, moved and turned. The pinned
// file is held to the chunk tables field by field by GoldenCubeFollowsTheChunkTables; set QX_WRITE_GOLDENS to write
// it anew, and that test says whether the new one still follows them.
TEST_F(C4dTest, GoldenCube) {
    ASSERT_EQ(write({goldenCube()}), 0);
    expectGolden((std::string(QX_TEST_DATA) + "/modelio/c4d/cube.c4d").c_str());
}

// Reads fields off a chunk's content in order, checking each against what the tables give.
struct FieldCheck {
    // Each check moves the cursor on, so the calls have to follow the order of the fields. The
    // name in where tells which chunk a failure belongs to.
    IffCursor c;
    std::string where;
    void u32(uint32_t want) { EXPECT_EQ(c.u32(), want) << where; }
    void u16(uint16_t want) { EXPECT_EQ(c.u16(), want) << where; }
    void u8s(std::initializer_list<uint8_t> want) {
        for (uint8_t b : want) EXPECT_EQ(c.u8(), b) << where;
    }
    // The tolerance is absolute, 1e-5, to allow for the float stored in the file.
    void f32(double want) { EXPECT_NEAR(c.f32(), want, 1e-5) << where; }
    void vector(double x, double y, double z) {
        f32(x);
        f32(y);
        f32(z);
    }
    void vector(const Vector3& v) { vector(v.x, v.y, v.z); }
    void string(const std::string& text) {
        // A text is a two-byte length and its bytes, without a terminator.
        u16(static_cast<uint16_t>(text.size()));
        for (char ch : text) EXPECT_EQ(c.u8(), static_cast<uint8_t>(ch)) << where;
    }
    // The colour record of sub-chunks 5900 and 5908.
    void channel(double r, double g, double b) {
        // The record is 66 bytes long: colour 12, float 4, empty text 2, float 4, word 4, vector
        // 12, and seven words 28.
        vector(r, g, b);
        f32(1.0);
        string("");
        f32(0.0);
        u32(2);
        vector(0.5, 0.5, 0.5);
        u32(0xFFFFFFFFu);
        for (int i = 0; i < 4; ++i) u32(0);
        u32(1);
        u32(0);
    }
    // Nothing may be left over, so an extra field at the end of a chunk is noticed too.
    void done() { EXPECT_EQ(c.remaining(), 0u) << where; }
};

// The pinned file against the chunk tables, from the cube's own description (its faces, sections, material and
// transform), not from what the writer made of it: every size, id, fixed number and vector, and the corners of each
// quadrilateral as the points they name.
TEST_F(C4dTest, GoldenCubeFollowsTheChunkTables) {
    // Built again as the source of the expected values; nothing is exported here, and the bytes
    // come from the pinned file.
    ObjectP* cube = goldenCube();
    std::vector<uint8_t> b;
    ASSERT_TRUE(loadBinaryFile((std::string(QX_TEST_DATA) + "/modelio/c4d/cube.c4d").c_str(), b).ok());
    IffCursor header(b.data(), b.size());
    EXPECT_EQ(header.u32(), iffId("MC50"));
    EXPECT_EQ(header.u32(), b.size() - 16);
    EXPECT_EQ(header.u32(), iffId("DOK5"));
    EXPECT_EQ(header.u32(), 5190u);

    const std::vector<C4dChunk> chunks = top(b);
    ASSERT_EQ(chunks.size(), 5u) << "one material, two sections, 2000, 4000";
    // The cursor covers one chunk's content, so a check cannot read on into the next chunk.
    auto content = [&](const C4dChunk& c, const std::string& where) {
        return FieldCheck{IffCursor(b.data() + c.data, c.size), where};
    };
    // The material of slot 1 ("paint"); slot 0 names the default material, which has no chunk.
    const std::span<const uint8_t> jpeg = c4dPreviewJpeg();
    const size_t j = jpeg.size();
    ASSERT_EQ(chunks[0].id, 5703u);
    EXPECT_EQ(chunks[0].size, 5u + 195u + j);
    const std::vector<C4dChunk> m = inside(b, chunks[0]);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].id, 5704u);
    EXPECT_EQ(m[0].size, 5u + 19u + j);
    FieldCheck name = content(m[0], "5704");
    name.string("paint");
    name.u8s({1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1});
    name.u32(static_cast<uint32_t>(j));
    // The preview is the last part of the sub-chunk, so its start is counted back from the end.
    EXPECT_TRUE(std::equal(jpeg.begin(), jpeg.end(), b.begin() + static_cast<long>(m[0].data + m[0].size - j)));
    EXPECT_EQ(m[1].id, 5900u);
    EXPECT_EQ(m[1].size, 66u);
    FieldCheck colour = content(m[1], "5900");
    colour.channel(0.8, 0.4, 0.2);
    colour.done();
    EXPECT_EQ(m[2].id, 5908u);
    EXPECT_EQ(m[2].size, 78u);
    FieldCheck specular = content(m[2], "5908");
    specular.channel(1, 1, 1);
    specular.f32(1.0 - 40.0 * 0.005);
    specular.f32(0.5);
    specular.u32(0);
    specular.done();

    // The two sections: faces 0-3 in section 0 and faces 4-5 in section 1, every face with a normal of its own, so
    // each face's four corners are points of their own.
    const Matrix4 w = cube->worldMatrix();
    const Vector3 pivot(0.5, 0.5, 0.5);
    struct Section {
        const char* name;
        int32_t firstFace, faces;
        uint32_t material;
    } sections[] = {{"cube2-Section 1", 0, 4, 0}, {"cube2-Section 2", 4, 2, 1}};
    for (int32_t s = 0; s < 2; ++s) {
        const Section& sec = sections[s];
        const C4dChunk& o = chunks[1 + s];
        // With four points of its own for each face, the first section has 16 points and the
        // second 8.
        const uint32_t n = 4u * static_cast<uint32_t>(sec.faces), q = static_cast<uint32_t>(sec.faces);
        const uint32_t l = static_cast<uint32_t>(std::strlen(sec.name));
        ASSERT_EQ(o.id, 5020u) << sec.name;
        // Each point takes 12 bytes of coordinates and 8 of texture position, and each quad 8
        // bytes. The 251 are the other fixed fields, the sub-chunk headers and the end chunk. The
        // first section is 15 + 320 + 251 + 48 = 634 bytes. The second is 15 + 160 + 251 + 32 =
        // 458, and 16 more for its 5629.
        EXPECT_EQ(o.size, l + 20 * n + 251 + (16 + 8 * q) + (s > 0 ? 16 : 0)) << sec.name;
        const std::vector<C4dChunk> parts = inside(b, o);
        std::vector<uint32_t> ids;
        for (const C4dChunk& p : parts) ids.push_back(p.id);
        if (s == 0)
            EXPECT_EQ(ids, (std::vector<uint32_t>{5100, 5021, 5602, 5618, 5600, 5612, 5616}));
        else
            EXPECT_EQ(ids, (std::vector<uint32_t>{5100, 5021, 5602, 5618, 5600, 5629, 5612, 5616}));
        // The checks below index the parts directly, so a short list has to stop the test here.
        ASSERT_GE(parts.size(), 7u);
        EXPECT_EQ(parts[0].size, 0u);

        // Two words, seven vectors and the length of the name: 8 + 84 + 2 = 94.
        EXPECT_EQ(parts[1].size, l + 94) << sec.name;
        FieldCheck t = content(parts[1], sec.name);
        t.u32(s == 0 ? 0 : 1);
        t.u32(4);
        // The first section states the object's transform; the second a neutral one, whose pivot at 0 makes the
        // first vector the world matrix's translation.
        const Vector3 at = Matrix4::transformPoint(w, s == 0 ? pivot : Vector3(0, 0, 0));
        // The file's z axis points the other way, so z is negated in positions.
        t.vector(at.x, at.y, -at.z);
        const Vector3 r0 = w.row(0), r1 = w.row(1), r2 = w.row(2);
        // The same flip on the axes: an entry changes sign when exactly one of its row and column
        // is z. So the first two rows negate their z, while the third negates x and y and keeps z.
        t.vector(r0.x, r0.y, -r0.z);
        t.vector(r1.x, r1.y, -r1.z);
        t.vector(-r2.x, -r2.y, r2.z);
        if (s == 0) {
            t.vector(0.5, 0.5, -0.5);
            t.vector(1, 1, 1);
            t.vector(10, 20, -30);
        } else {
            t.vector(0, 0, 0);
            t.vector(1, 1, 1);
            t.vector(0, 0, 0);
        }
        t.string(sec.name);
        t.done();

        // The points, (x, y, -z) of each corner less the pivot the chunk states.
        const Vector3 stated = s == 0 ? pivot : Vector3(0, 0, 0);
        EXPECT_EQ(parts[4].size, 12 * n + 8);
        IffCursor pts(b.data() + parts[4].data, parts[4].size);
        EXPECT_EQ(pts.u32(), n);
        EXPECT_EQ(pts.u32(), 0u);
        std::vector<Vector3> points;
        for (uint32_t i = 0; i < n; ++i) {
            const float x = pts.f32(), y = pts.f32(), z = pts.f32();
            points.emplace_back(x, y, z);
        }
        EXPECT_EQ(parts[2].size, 8 * q + 8);
        IffCursor quads(b.data() + parts[2].data, parts[2].size);
        EXPECT_EQ(quads.u32(), q);
        EXPECT_EQ(quads.u32(), 0u);
        // Counts how often the quads name each point.
        std::vector<int32_t> named(n, 0);
        for (int32_t f = 0; f < sec.faces; ++f) {
            const PolyMesh::Polygon& face = cube->mesh().polygon(sec.firstFace + f);
            for (int32_t k = 0; k < 4; ++k) {
                const uint16_t index = quads.u16();
                ASSERT_LT(index, n) << sec.name;
                ++named[index];
                const Vector3 v = cube->mesh().getVertex(face.vertexList()[k]) - stated;
                // Corners are compared by position, not by index, so the order in which the points
                // are stored is left open.
                EXPECT_LT(Vector3::distance(points[index], Vector3(v.x, v.y, -v.z)), 1e-6) << sec.name << " face " << f;
            }
        }
        EXPECT_EQ(named, std::vector<int32_t>(n, 1)) << "every point is one corner";

        // Two words and two bytes, then two floats for each point: 8 + 2 + 8n.
        EXPECT_EQ(parts[3].size, 8 * n + 10);
        FieldCheck uv = content(parts[3], "5618");
        uv.u32(n);
        uv.u32(0);
        uv.u8s({0, 0});
        for (uint32_t i = 0; i < 2 * n; ++i) uv.f32(0.0); // the cube has no texture vertices
        uv.done();
        // Counted on from here, since the second section has the extra 5629 before the angle and
        // its later sub-chunks sit one place further.
        size_t next = 5;
        if (s > 0) {
            EXPECT_EQ(parts[next].size, 8u);
            FieldCheck x = content(parts[next++], "5629");
            x.u32(0);
            x.u32(0);
        }
        EXPECT_EQ(parts[next].size, 12u);
        FieldCheck angle = content(parts[next++], "5612");
        angle.u32(0);
        angle.u32(0);
        angle.f32(20.0 * M_PI / 180.0);
        EXPECT_EQ(parts[next].size, 71u);
        FieldCheck tex = content(parts[next], "5616");
        tex.u32(0);
        tex.u32(0);
        tex.vector(0, 0, 0);
        tex.vector(100, 100, 100);
        tex.vector(0, 0, 0);
        for (double f : {0.0, 0.0, 1.0, 1.0}) tex.f32(f);
        tex.u8s({1, 0, 0});
        // The word before the material number. The 63 bytes in front of it put the material at
        // offset 67.
        tex.u32(2);
        tex.u32(sec.material);
        tex.done();
    }
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + static_cast<long>(chunks[3].data - 8),
                                   b.begin() + static_cast<long>(chunks[3].data + chunks[3].size)),
              hex(kChunk2000));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + static_cast<long>(chunks[4].data - 8),
                                   b.begin() + static_cast<long>(chunks[4].data + chunks[4].size)),
              hex(kChunk4000));
    EXPECT_EQ(b.size(), chunks[4].data + chunks[4].size + 8) << "the end chunk closes the file";
    EXPECT_EQ(std::vector<uint8_t>(b.end() - 8, b.end()), std::vector<uint8_t>(8, 0));
}

// Faces in no section go out as one chunk named "Quend Export" that states a neutral transform (flag 1, pivot 0,
// scale 1, rotation 0) beside the world matrix, without the 5629 sub-chunk of later sections; read back, its points
// land where they were.
TEST_F(C4dTest, FacesWithoutASectionStateANeutralTransform) {
    ObjectP* o = cube("loose", false);
    PolyMesh& mesh = o->mesh();
    // The faces are rebuilt with section -1, meaning none. They go through a second mesh because
    // clear() empties the first; the copy also supplies the original corners for the comparison at
    // the end.
    PolyMesh loose;
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) loose.addVertex(mesh.getVertex(i));
    for (int32_t f = 0; f < mesh.polygonCount(); ++f)
        loose.addPolygon(kPolygonFace, -1, 4, mesh.polygon(f).vertexList(), 0, nullptr, 0, nullptr);
    mesh.clear();
    for (int32_t i = 0; i < loose.vertexCount(); ++i) mesh.addVertex(loose.getVertex(i));
    for (int32_t f = 0; f < loose.polygonCount(); ++f)
        mesh.addPolygon(kPolygonFace, -1, 4, loose.polygon(f).vertexList(), 0, nullptr, 0, nullptr);
    o->transform().setOrigin(Vector3(0.5, 0.5, 0.5));
    o->transform().setTranslate(Vector3(4, 5, 6));
    o->transform().setRotate(Vector3(0, 0, -30));
    o->transform().setScale(Vector3(2, 1, 1));
    ASSERT_EQ(write({o}), 0);
    const std::vector<uint8_t> b = bytes();
    const std::vector<C4dChunk> chunks = top(b);
    ASSERT_EQ(chunks.size(), 3u);
    const std::vector<C4dChunk> parts = inside(b, chunks[0]);
    std::vector<uint32_t> ids;
    for (const C4dChunk& p : parts) ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{5100, 5021, 5602, 5618, 5600, 5612, 5616}));
    // The 12 is the length of "Quend Export". With 8 shared points and six quads that makes 12 +
    // 160 + 251 + 64 = 487 bytes.
    EXPECT_EQ(chunks[0].size, 12u + 20u * 8u + 251u + 64u);
    FieldCheck t{IffCursor(b.data() + parts[1].data, parts[1].size), "5021"};
    t.u32(1);
    t.u32(4);
    const Matrix4 w = o->worldMatrix();
    const Vector3 at = Matrix4::transformPoint(w, Vector3(0, 0, 0));
    t.vector(at.x, at.y, -at.z);
    // The three axis vectors are read past without a check; an error in them would show in the
    // world positions below.
    for (int32_t i = 0; i < 3; ++i) (void)readC4dTestVector(t.c);
    t.vector(0, 0, 0);
    t.vector(1, 1, 1);
    t.vector(0, 0, 0);
    t.string("Quend Export");
    t.done();

    SceneX other;
    PtrArrayOf<ObjectP> made;
    ASSERT_TRUE(read_c4d(path.c_str(), other.rootGroup(), made).ok());
    ASSERT_EQ(made.count(), 1);
    const Matrix4 rw = made.at(0)->worldMatrix();
    const PolyMesh& back = made.at(0)->mesh();
    ASSERT_EQ(back.vertexCount(), 8);
    // The order of the points is left open, so each one is held against its nearest original
    // corner.
    for (int32_t i = 0; i < back.vertexCount(); ++i) {
        const Vector3 got = Matrix4::transformPoint(rw, back.getVertex(i));
        double nearest = 1e9;
        for (int32_t k = 0; k < 8; ++k)
            nearest = std::min(nearest, Vector3::distance(got, Matrix4::transformPoint(w, loose.getVertex(k))));
        EXPECT_LT(nearest, 1e-4) << i;
    }
}

// One object without faces refuses the whole export, although the cube beside it could be written,
// and no file is left behind.
TEST_F(C4dTest, AnObjectWithoutFacesLeavesNoFile) {
    auto* empty = new ObjectP(&scene, "empty");
    DiagnosticsCapture capture;
    EXPECT_EQ(write({cube("c", false), empty}), -1);
    EXPECT_EQ(capture.text(), "write_c4d: no geometry to export!\r\n");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// ---- hand-built files

class C4dBuilder {
public:
    // The size word stays 0 in the finished bytes, and files built this way are read successfully,
    // so the reader does not depend on it.
    explicit C4dBuilder(uint32_t version = 5190) {
        w.id("MC50");
        w.u32(0);
        w.id("DOK5");
        w.u32(version);
    }
    // Writes a size of 0 as a place holder and returns where it stands. The same offset must go to
    // end() once the content is written, inner chunks before outer ones.
    size_t begin(uint32_t id) {
        w.u32(id);
        const size_t at = w.size();
        w.u32(0);
        return at;
    }
    // Fills in the size of the chunk opened at this offset. The endChunk() below is something
    // else: it writes the eight zero bytes that close a level.
    void end(size_t at) { w.endChunk(at); }
    void endChunk() {
        w.u32(0);
        w.u32(0);
    }
    void string(const std::string& s) {
        w.u16(static_cast<uint16_t>(s.size()));
        w.raw(s.data(), s.size());
    }
    void vector(float x, float y, float z) {
        w.f32(x);
        w.f32(y);
        w.f32(z);
    }
    // An object of a square, faces as given, the material number.
    void object(const std::string& name, const std::vector<std::vector<uint16_t>>& quads, uint32_t material) {
        const size_t o = begin(5020);
        size_t at = begin(5021);
        w.u32(0);
        w.u32(4);
        vector(0, 0, 0);
        vector(1, 0, 0);
        vector(0, 1, 0);
        vector(0, 0, -1);
        vector(0, 0, 0);
        vector(1, 1, 1);
        vector(0, 0, 0);
        string(name);
        end(at);
        at = begin(7777); // unknown: skipped
        w.u32(0xDEADBEEF);
        end(at);
        at = begin(5602);
        w.u32(static_cast<uint32_t>(quads.size()));
        w.u32(0);
        // The indices are written unchecked, so a test can name a point beyond the four that
        // follow.
        for (const auto& q : quads)
            for (uint16_t i : q) w.u16(i);
        end(at);
        at = begin(5600);
        w.u32(4);
        w.u32(0);
        vector(0, 0, 0);
        vector(1, 0, 0);
        vector(1, 1, 0);
        vector(0, 1, 0);
        end(at);
        at = begin(5616);
        // Fills the 67 bytes in front of the material number, the offset at which the writer puts
        // it too.
        for (int i = 0; i < 67; ++i) w.u8(0);
        w.u32(material);
        end(at);
        endChunk();
        end(o);
    }
    void material(const std::string& name, bool withSpecular) {
        const size_t m = begin(5703);
        size_t at = begin(5704);
        string(name);
        // Stands for the 13 bytes between the name and the preview. The preview itself is three
        // arbitrary bytes.
        for (int i = 0; i < 13; ++i) w.u8(0);
        w.u32(3);
        w.u8(1), w.u8(2), w.u8(3);
        end(at);
        at = begin(5900);
        vector(1, 0, 0);
        // Brings the colour record to its 66 bytes, 12 for the colour and 54 for the rest.
        for (int i = 0; i < 54; ++i) w.u8(0);
        end(at);
        if (withSpecular) {
            at = begin(5908);
            vector(1, 1, 1);
            for (int i = 0; i < 54; ++i) w.u8(0);
            // Read back as an exponent of (1 - 0.75) / 0.005 = 50.
            w.f32(0.75f);
            w.f32(0.5f);
            w.u32(0);
            end(at);
        }
        endChunk();
        end(m);
    }
    std::vector<uint8_t> finish() {
        // Closes the top level, so nothing more may be added after this call.
        endChunk();
        return w.bytes();
    }
    IffWriter w;
};

class C4dReaderTest : public ::testing::Test {
protected:
    // Objects go into the fixture's scene and list, which are shared by the reads of one test.
    ReadError read(const std::vector<uint8_t>& b) {
        return readC4dBytes(b.data(), b.size(), "t.c4d", scene.rootGroup(), created);
    }
    ObjectP* object(int32_t i) { return created.at(i); }
    SceneX scene;
    PtrArrayOf<ObjectP> created;
};

TEST_F(C4dReaderTest, VersionsAndMagic) {
    // 5000 is the lowest version accepted. One below it is refused with its number in the text and
    // creates nothing.
    for (uint32_t version : {4999u, 5000u, 5190u}) {
        C4dBuilder b(version);
        b.object("sq", {{0, 1, 2, 3}}, 0);
        PtrArrayOf<ObjectP> made;
        const std::vector<uint8_t> bytes = b.finish();
        const ReadError e = readC4dBytes(bytes.data(), bytes.size(), "t", scene.rootGroup(), made);
        EXPECT_EQ(e.code(), version < 5000 ? ReadCode::kUnsupported : ReadCode::kOk) << version;
        EXPECT_STREQ(e.text(), version < 5000 ? "t: C4D file version 4999; version 5000 and later are read." : "")
            << version;
        EXPECT_EQ(made.count(), version < 5000 ? 0 : 1) << version;
    }
    std::vector<uint8_t> wrong = C4dBuilder().finish();
    wrong[0] = 'X';
    EXPECT_STREQ(read(wrong).text(), "t.c4d is no C4D scene file.");
    EXPECT_EQ(read(wrong).code(), ReadCode::kUnknownFormat);
    // Empty input counts as a cut header and not as an unknown format, which needs enough bytes to
    // compare.
    EXPECT_STREQ(read({}).text(), "t.c4d: the file ends inside its header.");
    EXPECT_EQ(read({}).code(), ReadCode::kTruncated);
    EXPECT_EQ(read_c4d("/nonexistent.c4d", scene.rootGroup(), created).code(), ReadCode::kCannotOpen);
}

TEST_F(C4dReaderTest, QuadKeepsItsCornerOrderAndTheMaterialNumberIsChecked) {
    C4dBuilder b;
    b.material("red", false);
    // The second face names point 9 of four. It is dropped alone: the object and its good face
    // stay.
    b.object("in range", {{0, 1, 2, 3}, {0, 1, 2, 9}}, 1);
    b.object("beyond", {{3, 2, 1, 0}}, 2);
    ASSERT_TRUE(read(b.finish()).ok());
    ASSERT_EQ(created.count(), 2);
    const PolyMesh& mesh = object(0)->mesh();
    ASSERT_EQ(mesh.polygonCount(), 1) << "the face naming point 9 is dropped";
    EXPECT_EQ(std::vector<int32_t>(mesh.polygon(0).vertexList(), mesh.polygon(0).vertexList() + 4),
              (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_STREQ(object(0)->material(0)->name(), "red");
    EXPECT_STREQ(object(1)->materialRef(0)->name(), "defaultMtl") << "material 2 of 1 names none";
    double exponent = 0, strength = 0;
    scene.findMaterial("red")->specular(exponent, strength);
    // Without the specular sub-chunk the exponent is 200, the value that a stored 0 would give: (1
    // - 0) / 0.005.
    EXPECT_DOUBLE_EQ(exponent, 200.0) << "no 5908";
    EXPECT_DOUBLE_EQ(strength, 0.0);
    EXPECT_FLOAT_EQ(scene.findMaterial("red")->diffuse().r, 1.0f);
}

// Names of 40 characters must come through whole. Materials and objects share one set of names, so
// the object, read second, gets the ending ".1".
TEST_F(C4dReaderTest, LongNamesAreReadByTheirLength) {
    const std::string forty(40, 'n');
    C4dBuilder b;
    b.material(forty, true);
    b.object(forty, {{0, 1, 2, 3}}, 1);
    ASSERT_TRUE(read(b.finish()).ok());
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(std::string(object(0)->name()), forty + ".1") << "the material holds the name first";
    EXPECT_EQ(std::string(object(0)->material(0)->name()), forty);
    double exponent = 0, strength = 0;
    object(0)->material(0)->specular(exponent, strength);
    EXPECT_DOUBLE_EQ(exponent, 50.0);
    EXPECT_DOUBLE_EQ(strength, 0.5);
}

TEST_F(C4dReaderTest, TruncatedFilesAreRefusedAndCountsBeyondTheirChunkCut) {
    C4dBuilder b;
    b.material("m", true);
    b.object("a", {{0, 1, 2, 3}}, 1);
    b.object("b", {{0, 1, 2, 3}}, 1);
    const std::vector<uint8_t> bytes = b.finish();
    // A file cut anywhere, inside a chunk or between two, would pass for a smaller model: it is refused whole.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SceneX local;
        PtrArrayOf<ObjectP> made;
        // The count is taken from the new scene itself, so the check does not assume that it
        // starts with no materials.
        const int32_t materials = local.materialCount();
        ASSERT_FALSE(readC4dBytes(bytes.data(), n, "t", local.rootGroup(), made).ok()) << n;
        EXPECT_EQ(made.count(), 0) << n;
        EXPECT_EQ(local.materialCount(), materials) << n;
    }
    // Counts beyond their chunk read what the chunk holds; a chunk claiming 4 GB is a file cut short.
    C4dBuilder c;
    const size_t o = c.begin(5020);
    size_t at = c.begin(5600);
    // Claims over two thousand million points where three follow. The reader has to go by the
    // chunk's size, otherwise it would read past the content or reserve far too much.
    c.w.u32(0x7FFFFFFF);
    c.w.u32(0);
    c.vector(0, 0, 0);
    c.vector(1, 0, 0);
    c.vector(0, 1, 0);
    c.end(at);
    at = c.begin(5601);
    c.w.u32(0x7FFFFFFF);
    c.w.u32(0);
    for (uint16_t i : {0, 1, 2}) c.w.u16(i);
    c.end(at);
    c.endChunk();
    c.end(o);
    std::vector<uint8_t> big = c.finish();
    ASSERT_TRUE(read(big).ok());
    ASSERT_EQ(created.count(), 1);
    // No 5021 was written, so the object has no name in the file and gets this one.
    EXPECT_STREQ(object(0)->name(), "C4D Object");
    EXPECT_EQ(object(0)->mesh().polygonCount(), 1);
    // The variable o is the offset of the object chunk's size word, so these four bytes make it
    // 0xFFFFFFFF.
    big[o] = big[o + 1] = big[o + 2] = big[o + 3] = 0xFF;
    SceneX local;
    PtrArrayOf<ObjectP> made;
    EXPECT_FALSE(readC4dBytes(big.data(), big.size(), "t", local.rootGroup(), made).ok());
    EXPECT_EQ(made.count(), 0);
}

} // namespace
} // namespace qx
