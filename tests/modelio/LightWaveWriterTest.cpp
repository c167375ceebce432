/*
 * Checks the LightWave export by writing small scenes to a temporary file and reading the bytes
 * back chunk by chunk, so that the expected values are worked out by hand and not taken from the
 * reader. A test builds objects with triangle(), exports them with write(), loads the file with
 * bytes(), then uses chunks(), at() and names() to reach the data of one chunk. write() puts its
 * output at the same path each time, so bytes() has to follow it and sees just the latest export.
 * Two tests also go through read_lwo, and one hands the file to the assimp tool. The index
 * encoding and the name table lookup are also checked directly in memory.
 */
#include "modelio/LightWaveFile.h"

#include "LwoBytes.h"
#include "modelio/IffCursor.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/object/ObjectP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace qx {
namespace {

using test::Chunk;
using test::formChunks;

class LwoWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests within one process
        // share the directory, so its removal in TearDown is what gives the next one an empty
        // start.
        dir = std::filesystem::temp_directory_path() / ("lwo-writer-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "out.lwo").string();
    }
    void TearDown() override {
        // Set KEEP in the environment to keep the written file for a look at it.
        if (!getenv("KEEP")) std::filesystem::remove_all(dir);
    }

    // One face on three points of its own. With a null material or a negative section no material
    // is set, which leaves the face's section without one.
    ObjectP* triangle(const char* name, int32_t section, const char* material) {
        auto* o = new ObjectP(&scene, name);
        int32_t v[3];
        // The integer division i / 2 adds 1 to the last point only, giving (1,2,3), (4,5,6),
        // (7,8,10). With a 9 there the three points would lie on one line and the face would have
        // no area.
        for (int32_t i = 0; i < 3; ++i) v[i] = o->mesh().addVertex(Vector3(3 * i + 1, 3 * i + 2, 3 * i + 3 + i / 2));
        o->mesh().addPolygon(kPolygonFace, section, 3, v, 0, nullptr, 0, nullptr);
        if (material != nullptr && section >= 0) o->setMaterial(section, material);
        return o;
    }
    // Returns the writer's own result, 0 on success and -1 on failure. Objects are passed on in
    // the order given, which is also the order of their layers in the file.
    int32_t write(std::vector<ObjectP*> objects, float angle = 20.0f, bool bake = false) {
        PtrArrayOf<MappedObject> list;
        for (ObjectP* o : objects) list.push(o);
        return write_lwo(path.c_str(), list, angle, bake, true);
    }
    std::vector<uint8_t> bytes() {
        std::vector<uint8_t> b;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns one. The tests therefore assert the result of write() first.
        EXPECT_TRUE(loadBinaryFile(path.c_str(), b).ok());
        return b;
    }
    // Matches come back in file order, so for chunks written per layer, index 1 is the second
    // layer's.
    static std::vector<Chunk> chunks(const std::vector<uint8_t>& b, const char* id) {
        std::vector<Chunk> out;
        for (const Chunk& c : formChunks(b))
            if (c.id == id) out.push_back(c);
        return out;
    }
    // The chunk holds an offset, not a pointer, so it must have been found in this same b.
    static IffCursor at(const std::vector<uint8_t>& b, const Chunk& c) { return IffCursor(b.data() + c.data, c.size); }
    // The name list has no count in front; the names run on until the chunk's data is used up.
    static std::vector<std::string> names(const std::vector<uint8_t>& b, const Chunk& c) {
        std::vector<std::string> out;
        IffCursor k = at(b, c);
        while (k.good()) out.push_back(k.s0(255));
        return out;
    }

    std::filesystem::path dir;
    std::string path;
    SceneX scene;
};

// Mirroring z alone would turn the faces inside out; reversing the corner order as well keeps them
// facing the same way.
TEST_F(LwoWriterTest, LayerChunksInOrderWithMirroredPointsAndReversedCorners) {
    // The pointer can be dropped, since the tests refer to materials by name.
    new MaterialX(&scene, "red");
    ObjectP* o = triangle("tri", 0, "red");
    ASSERT_EQ(write({o}), 0);
    const std::vector<uint8_t> b = bytes();
    std::vector<std::string> order;
    for (const Chunk& c : formChunks(b)) order.push_back(c.id);
    EXPECT_EQ(order, (std::vector<std::string>{"TAGS", "LAYR", "PNTS", "BBOX", "POLS", "PTAG", "VMAP", "SURF"}));
    EXPECT_EQ(names(b, chunks(b, "TAGS")[0]), std::vector<std::string>{"red"});

    IffCursor layr = at(b, chunks(b, "LAYR")[0]);
    EXPECT_EQ(layr.u16(), 0);
    EXPECT_EQ(layr.u16(), 0);
    for (int i = 0; i < 3; ++i) (void)layr.f32();
    EXPECT_EQ(layr.s0(255), "tri-Section 1");
    EXPECT_EQ(layr.u16(), 0xFFFF);
    // 18 bytes of fixed fields: two u16, three floats and the closing u16. The name "tri-Section
    // 1" has 13 characters and its NUL makes 14, so no pad byte is needed.
    EXPECT_EQ(chunks(b, "LAYR")[0].size, 18u + 14u);

    IffCursor pnts = at(b, chunks(b, "PNTS")[0]);
    std::vector<Vector3> points;
    while (pnts.good()) {
        const float x = pnts.f32(), y = pnts.f32(), z = pnts.f32();
        points.emplace_back(x, y, z);
    }
    ASSERT_EQ(points.size(), 3u);
    // Corners are looked up through the points read above, so the check holds whatever order the
    // writer gives the points.
    IffCursor pols = at(b, chunks(b, "POLS")[0]);
    EXPECT_EQ(pols.u32(), iffId("FACE"));
    EXPECT_EQ(pols.u16(), 3);
    // The face (1,2,3), (4,5,6), (7,8,10) goes out last corner first, z mirrored.
    EXPECT_EQ(points[pols.vx()], Vector3(7, 8, -10));
    EXPECT_EQ(points[pols.vx()], Vector3(4, 5, -6));
    EXPECT_EQ(points[pols.vx()], Vector3(1, 2, -3));

    IffCursor box = at(b, chunks(b, "BBOX")[0]);
    // Minimum corner, then maximum, taken after the mirroring: z of 3 to 10 becomes -10 to -3, so
    // the smallest z comes from the point that had the largest.
    const float expected[6] = {1, 2, -10, 7, 8, -3};
    for (float e : expected) EXPECT_FLOAT_EQ(box.f32(), e);

    IffCursor ptag = at(b, chunks(b, "PTAG")[0]);
    EXPECT_EQ(ptag.u32(), iffId("SURF"));
    // Face 0 has tag 0, the place of "red" in TAGS, and atEnd() shows that the single face has a
    // single entry.
    EXPECT_EQ(ptag.vx(), 0u);
    EXPECT_EQ(ptag.u16(), 0);
    EXPECT_TRUE(ptag.atEnd());

    IffCursor vmap = at(b, chunks(b, "VMAP")[0]);
    EXPECT_EQ(vmap.u32(), iffId("TXUV"));
    EXPECT_EQ(vmap.u16(), 2);
    EXPECT_EQ(vmap.s0(255), "tri-Section 1.UVs");
}

// Walks the file from its first byte to its last, so a size that is off by even one byte breaks
// the chain of offsets.
TEST_F(LwoWriterTest, EverySizeIsPatchedAndEven) {
    new MaterialX(&scene, "red");
    ASSERT_EQ(write({triangle("a", 0, "red"), triangle("odd", 2, "red")}), 0);
    const std::vector<uint8_t> b = bytes();
    IffCursor c(b.data(), b.size());
    EXPECT_EQ(c.u32(), iffId("FORM"));
    // The FORM size leaves out its own id and size fields, 8 bytes.
    EXPECT_EQ(c.u32(), b.size() - 8);
    EXPECT_EQ(c.u32(), iffId("LWO2"));
    // The first chunk header follows the 12 bytes of "FORM", size and "LWO2". Each chunk's data
    // must then begin 8 bytes after the previous chunk's end, with no gap and no overlap.
    size_t end = 12;
    for (const Chunk& k : formChunks(b)) {
        EXPECT_EQ(k.size % 2, 0u) << k.id;
        EXPECT_EQ(k.data, end + 8) << k.id;
        end = k.data + k.size;
    }
    EXPECT_EQ(end, b.size());
    // "odd" makes an even-length layer name "odd-Section 3" (13) with one NUL, "a-Section 1" (11) too.
    EXPECT_EQ(chunks(b, "LAYR")[1].size, 18u + 14u);
}

// Both objects use "red", which must take one tag and one SURF between them.
TEST_F(LwoWriterTest, SharedMaterialsOnceAndDefaultOnlyWhenUsed) {
    new MaterialX(&scene, "defaultMtl");
    new MaterialX(&scene, "red");
    new MaterialX(&scene, "blue");
    ObjectP* a = triangle("a", 0, "red");
    ObjectP* b2 = triangle("b", 1, "red");
    b2->setMaterial(0, "blue");       // a slot without faces still names a material to keep
    b2->setMaterial(2, "defaultMtl"); // no faces: not written
    ASSERT_EQ(write({a, b2}), 0);
    const std::vector<uint8_t> b = bytes();
    EXPECT_EQ(names(b, chunks(b, "TAGS")[0]), (std::vector<std::string>{"red", "blue"}));
    ASSERT_EQ(chunks(b, "SURF").size(), 2u);

    // Faces whose section has no material are tagged with "defaultMtl", which joins the table then.
    ObjectP* bare = triangle("bare", 0, nullptr);
    ASSERT_EQ(write({a, bare}), 0);
    const std::vector<uint8_t> d = bytes();
    EXPECT_EQ(names(d, chunks(d, "TAGS")[0]), (std::vector<std::string>{"red", "defaultMtl"}));
    // The second PTAG belongs to the second layer, that of "bare". Its tag is 1 because tags index
    // the table shared by the whole file, where "red" is 0.
    IffCursor ptag = at(d, chunks(d, "PTAG")[1]);
    (void)ptag.u32();
    (void)ptag.vx();
    EXPECT_EQ(ptag.u16(), 1);
}

// Reads the one surface front to back, so the order of its parts is fixed by this test as well as
// their values.
TEST_F(LwoWriterTest, SurfaceNumbers) {
    auto* m = new MaterialX(&scene, "m");
    // The 80 comes out as 0.4 under GLOS, while the 0.3 reaches SPEC unchanged.
    m->setSpecular(80.0, 0.3);
    m->setDiffuse(ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f));
    m->setTransparency(0.125);
    m->setReflectivity(0.0625);
    ASSERT_EQ(write({triangle("t", 0, "m")}, 20.0f), 0);
    const std::vector<uint8_t> b = bytes();
    IffCursor s = at(b, chunks(b, "SURF")[0]);
    EXPECT_EQ(s.s0(255), "m");
    EXPECT_EQ(s.u16(), 0) << "empty source name";
    struct Expected {
        const char* id;
        uint16_t size;
        std::vector<float> values;
    };
    const Expected expected[] = {
        {"COLR", 14, {0.25f, 0.5f, 0.75f}},
        {"DIFF", 6, {1.0f}},
        {"TRAN", 6, {0.125f}},
        {"REFL", 6, {0.0625f}},
        {"SPEC", 6, {0.3f}},
        {"GLOS", 6, {0.4f}},
        // The smoothing angle in radians.
        {"SMAN", 4, {static_cast<float>(20.0 * M_PI / 180.0)}},
    };
    for (const Expected& e : expected) {
        const uint32_t id = s.u32();
        // Unpacks the id, high byte first, into text so that a mismatch prints as letters and not
        // as a number.
        const char text[5] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                              static_cast<char>(id), 0};
        EXPECT_STREQ(text, e.id);
        EXPECT_EQ(s.u16(), e.size) << e.id;
        for (float v : e.values) EXPECT_FLOAT_EQ(s.f32(), v) << e.id;
        // The entries checked here end in a zero u16 after their floats, hence 12 + 2 = 14 and 4 +
        // 2 = 6. SMAN is a bare float of 4 bytes, and reading a u16 there would run past it.
        if (e.size != 4) {
            EXPECT_EQ(s.u16(), 0) << e.id;
        }
    }
    EXPECT_TRUE(s.atEnd());
}

TEST_F(LwoWriterTest, IndexWidthsSwitchAt0xFF00) {
    IffWriter w;
    w.vx(0xFEFF);
    w.vx(0xFF00);
    // 0xFEFF fits the two-byte form. From 0xFF00 on, the first byte would be 0xFF, which is the
    // mark of the four-byte form, so 0xFF00 is written as that mark and then 00 FF 00.
    EXPECT_EQ(w.bytes(), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0x00, 0xFF, 0x00}));
    IffCursor c(w.bytes().data(), w.size());
    EXPECT_EQ(c.vx(), 0xFEFFu);
    EXPECT_EQ(c.vx(), 0xFF00u);

    // A layer of 65,400 points: faces past 0xFF00 name their points and themselves in four bytes, and read back.
    auto* o = new ObjectP(&scene, "big");
    // No points are shared between faces: 21,800 faces of 3 give 65,400 points, of which the last
    // 120 have numbers from 0xFF00 (65,280) up.
    for (int32_t t = 0; t < 21800; ++t) {
        int32_t v[3];
        for (int32_t k = 0; k < 3; ++k) v[k] = o->mesh().addVertex(Vector3(t, k, k == 2 ? 1 : 0));
        o->mesh().addPolygon(kPolygonFace, 0, 3, v, 0, nullptr, 0, nullptr);
    }
    new MaterialX(&scene, "m");
    o->setMaterial(0, "m");
    ASSERT_EQ(write({o}), 0);
    const std::vector<uint8_t> b = bytes();
    const Chunk pols = chunks(b, "POLS")[0];
    // The type id, a u16 count per face, two bytes per corner, and two more for each of the 120
    // corners with a wide index.
    EXPECT_EQ(pols.size, 4u + 21800u * 2 + 65400u * 2 + (65400u - 0xFF00u) * 2);
    const Chunk ptag = chunks(b, "PTAG")[0];
    // Face numbers stop at 21,799, below 0xFF00, so an entry is a two-byte face number and a
    // two-byte tag.
    EXPECT_EQ(ptag.size, 4u + 21800u * 4);

    SceneX other;
    PtrArrayOf<ObjectP> made;
    ASSERT_TRUE(read_lwo(path.c_str(), other.rootGroup(), made, nullptr).ok());
    ASSERT_EQ(made.count(), 1);
    EXPECT_EQ(made.at(0)->mesh().polygonCount(), 21800);
    EXPECT_EQ(made.at(0)->mesh().vertexCount(), 65400);
}

// A single face of 2,500 corners has to leave as several faces that together still cover it.
TEST_F(LwoWriterTest, FacesOfMoreThan1023CornersAreSplit) {
    auto* o = new ObjectP(&scene, "disc");
    std::vector<int32_t> v;
    for (int32_t i = 0; i < 2500; ++i) {
        const double a = 2 * M_PI * i / 2500;
        v.push_back(o->mesh().addVertex(Vector3(std::cos(a), std::sin(a), 0)));
    }
    o->mesh().addPolygon(kPolygonFace, 0, 2500, v.data(), 0, nullptr, 0, nullptr);
    ASSERT_EQ(write({o}), 0);
    const std::vector<uint8_t> b = bytes();
    IffCursor pols = at(b, chunks(b, "POLS")[0]);
    (void)pols.u32();
    int32_t faces = 0, corners = 0;
    while (pols.good()) {
        const uint16_t n = pols.u16();
        EXPECT_LE(n, 1023);
        for (uint16_t k = 0; k < n; ++k) (void)pols.vx();
        ++faces;
        corners += n;
    }
    // Shows that the counts led exactly to the end of the chunk and no read ran past it.
    EXPECT_FALSE(pols.failed());
    // Fans around the first corner: 1023 + 1023 + 458, each after the first repeating two corners.
    EXPECT_EQ(faces, 3);
    EXPECT_EQ(corners, 2500 + 2 * 2);
}

// The object's translation goes into the layer's pivot with or without the bake, and into the
// points only with it.
TEST_F(LwoWriterTest, BakeMovesPointsAndThePivotIsAlwaysWorld) {
    ObjectP* o = triangle("t", 0, nullptr);
    o->transform().setTranslate(Vector3(10, 0, 0));
    for (bool bake : {false, true}) {
        ASSERT_EQ(write({o}, 20.0f, bake), 0);
        const std::vector<uint8_t> b = bytes();
        IffCursor layr = at(b, chunks(b, "LAYR")[0]);
        (void)layr.u32();
        EXPECT_FLOAT_EQ(layr.f32(), 10.0f) << bake;
        IffCursor pnts = at(b, chunks(b, "PNTS")[0]);
        float xs = 0;
        // Sums x and reads past y and z. The plain points give 1 + 4 + 7 = 12; baked, each is
        // moved by 10, which gives 42.
        for (int i = 0; i < 3; ++i) xs += pnts.f32(), (void)pnts.f32(), (void)pnts.f32();
        EXPECT_FLOAT_EQ(xs, bake ? 42.0f : 12.0f) << bake;
    }
}

// One object without faces fails the whole export, even though the object before it could be
// written.
TEST_F(LwoWriterTest, AnObjectWithoutFacesLeavesNoFile) {
    auto* empty = new ObjectP(&scene, "empty");
    DiagnosticsCapture capture;
    EXPECT_EQ(write({triangle("t", 0, nullptr), empty}), -1);
    EXPECT_EQ(capture.text(), "LightWave export: object 'empty' has no faces to write.\n");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(write_lwo((dir / "missing" / "x.lwo").string().c_str(), PtrArrayOf<MappedObject>(), 20.0f, false, true),
              -1);
}

// Entries are 32 bytes wide and the lookup is given no count. Names must match in full: "re" does
// not find "red", nor does "red" stop at "redder".
TEST_F(LwoWriterTest, NameTableLookup) {
    char table[4 * 32] = {};
    std::snprintf(table, 32, "red");
    std::snprintf(table + 32, 32, "redder");
    // A name that fills its entry has to be compared within the 32 bytes, since no NUL ends it.
    std::memset(table + 64, 'x', 32); // no NUL in the entry
    EXPECT_EQ(IndexOfName(table, "red"), 0);
    EXPECT_EQ(IndexOfName(table, "redder"), 1);
    EXPECT_EQ(IndexOfName(table, "re"), -1);
    EXPECT_EQ(IndexOfName(table, std::string(32, 'x').c_str()), 2);
    EXPECT_EQ(IndexOfName(table, "blue"), -1);
    // A blank entry ends the table. This one has nothing after it, so a lookup that went on would
    // read outside the array.
    char empty[32] = {};
    EXPECT_EQ(IndexOfName(empty, "red"), -1);
}

// Sections 0 and 3 of one object become two layers and come back as two objects, named by section
// number plus one.
TEST_F(LwoWriterTest, RoundTripThroughOurReader) {
    new MaterialX(&scene, "red");
    new MaterialX(&scene, "blue");
    ObjectP* o = triangle("two", 0, "red");
    int32_t v[4] = {o->mesh().addVertex(Vector3(0, 0, 5)), o->mesh().addVertex(Vector3(1, 0, 5)),
                    o->mesh().addVertex(Vector3(1, 1, 5)), o->mesh().addVertex(Vector3(0, 1, 5))};
    o->mesh().addPolygon(kPolygonFace, 3, 4, v, 0, nullptr, 0, nullptr);
    o->setMaterial(3, "blue");
    ASSERT_EQ(write({o}), 0);
    SceneX other;
    PtrArrayOf<ObjectP> made;
    ASSERT_TRUE(read_lwo(path.c_str(), other.rootGroup(), made, nullptr).ok());
    ASSERT_EQ(made.count(), 2);
    EXPECT_STREQ(made.at(0)->name(), "two-Section 1");
    EXPECT_STREQ(made.at(1)->name(), "two-Section 4");
    // A layer holds a single section, so its material is found in slot 0 of the new object, not in
    // slot 3.
    EXPECT_STREQ(made.at(1)->material(0)->name(), "blue");
    const PolyMesh& quad = made.at(1)->mesh();
    // The source object has 7 points, but the layer carries just the 4 that its own face uses.
    ASSERT_EQ(quad.vertexCount(), 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(quad.getVertex(i).z, 5.0) << "z mirrored twice";
    // The corners come back in the order they were written: turned round by the writer and again by the reader.
    ASSERT_EQ(quad.polygonCount(), 1);
    const PolyMesh::Polygon& p = quad.polygon(0);
    ASSERT_EQ(p.count(), 4);
    const Vector3 order[4] = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(quad.getVertex(p.vertexList()[k]), order[k]) << k;
    // The angle is stored as a float in radians, so the way back to degrees is only nearly exact.
    EXPECT_NEAR(made.at(1)->hardShadingAngle(), 20.0, 1e-4);
}

// The peer check: assimp's command-line tool reads our files with the expected counts, when it is installed.
TEST_F(LwoWriterTest, AssimpReadsOurFiles) {
    if (!std::filesystem::exists("/usr/bin/assimp")) GTEST_SKIP() << "assimp-utils not installed";
    new MaterialX(&scene, "red");
    // Different colours: assimp merges materials that are alike.
    (new MaterialX(&scene, "blue"))->setDiffuse(ColorRGBA(0, 0, 1, 1));
    ObjectP* a = triangle("a", 0, "red");
    ObjectP* b2 = triangle("b", 1, "blue");
    int32_t v[4] = {b2->mesh().addVertex(Vector3(0, 0, 5)), b2->mesh().addVertex(Vector3(1, 0, 5)),
                    b2->mesh().addVertex(Vector3(1, 1, 5)), b2->mesh().addVertex(Vector3(0, 1, 5))};
    b2->mesh().addPolygon(kPolygonFace, 1, 4, v, 0, nullptr, 0, nullptr);
    ASSERT_EQ(write({a, b2}), 0);
    // Error output is joined to the normal output so that a failed run shows its message in the
    // failing checks below.
    const std::string command = "/usr/bin/assimp info '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) out += line;
    pclose(pipe);
    // Reads the number after the first occurrence of the key. A missing key gives -1, which no
    // expected count equals, so it cannot pass for a count of zero.
    auto field = [&](const char* key) {
        const size_t at = out.find(key);
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + std::strlen(key));
    };
    EXPECT_EQ(field("Meshes:"), 2) << out;
    EXPECT_EQ(field("Materials:"), 2) << out;
    // One triangle from "a"; from "b" its triangle and the two that its quad is cut into.
    EXPECT_EQ(field("Faces:"), 1 + 3) << out; // the quad is triangulated
}

} // namespace
} // namespace qx
