/*
 * Checks that meshes are written as DXF 3DFACE entities and read back correctly, from small lookup
 * helpers up to whole files. A test builds objects or DXF text, then goes through the fixture,
 * which calls write_dxf() or read_dxf() and keeps the diagnostics text for the asserts. The free
 * functions face() and entities() put together reader input, including broken or oddly padded
 * text. The scene lives for a whole test while the list of created objects is emptied before an
 * import, so a second import meets names that are already taken. Colour lookup, layer names, the
 * material name table and the vertex weld are tested directly, without a file.
 */
#include "modelio/DxfModelFile.h"

#include "modelio/MeshWeld.h"
#include "scene/core/Diagnostics.h"
#include "scene/material/MaterialX.h"
#include "scene/member/FrameValues.h"
#include "tests/modelio/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qx {
namespace {

using namespace test;

// Gives a test its own scene and scratch folder. Tests do not delete the objects and materials
// they create with new; these are handed the scene at construction.
class DxfModelFile : public testing::Test {
protected:
    // The current frame is set through free functions, so it lives outside the fixture. Resetting
    // it on both sides keeps a test that calls setCurrentFrame() from changing the frame another
    // test starts with.
    void SetUp() override { resetFrameValues(); }
    void TearDown() override { resetFrameValues(); }

    // Writes with CRLF line ends and returns the writer's result, 0 or -1. The list is local and
    // the objects outlive it, so a test may export the same object twice. Afterwards `diag` holds
    // the captured text without the quadrangulation reports, which lets tests compare it as a
    // whole string.
    int32_t exportObjects(std::initializer_list<MappedObject*> objects, const std::string& path, bool bake = false) {
        PtrArrayOf<MappedObject> list;
        for (MappedObject* o : objects) list.push(o);
        DiagnosticsCapture capture;
        int32_t r = write_dxf(path.c_str(), list, bake, 1, "\r\n");
        // The writer's own texts: the quadrangulation's report of each object ("quadrangulating to 4 sides.") is
        // the mesh library's and is left out.
        diag.clear();
        const std::string& all = capture.text();
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find('\n', at);
            // The line feed stays with its line, so kept lines join up again unchanged. A last
            // line without one runs to the end of the text.
            end = end == std::string::npos ? all.size() : end + 1;
            // The 17 is the length of "quadrangulating t"; the two must change together, or no
            // line matches and the reports end up in `diag`. A line shorter than that is compared
            // as far as the text goes and is kept.
            if (all.compare(at, 17, "quadrangulating t") != 0) diag.append(all, at, end - at);
            at = end;
        }
        return r;
    }
    // Uses one fixed file name, so a second call within a test overwrites the first text.
    ReadError importText(const std::string& text) {
        std::string path = dir.path("in.dxf");
        writeText(path, text);
        return importFile(path);
    }
    // Clears `created` first, so createdObject(0) is the first object of the latest import. The
    // scene is not cleared, and objects of earlier imports still occupy their names.
    ReadError importFile(const std::string& path) {
        created.clear();
        DiagnosticsCapture capture;
        ReadError r = read_dxf(path.c_str(), scene.rootGroup(), created);
        diag = capture.text();
        return r;
    }
    ObjectP* createdObject(int32_t i) { return created.at(i); }
    MaterialX* material(const char* name) { return scene.findMaterial(name); }

    SceneX scene;
    ScratchDir dir;
    PtrArrayOf<ObjectP> created;
    std::string diag;
};

// A 3DFACE entity in the writer's form with LF ends; layer and colour lines only when given.
std::string face(const char* layer, const char* color, std::vector<Vector3> c, int32_t coordinateCodes = 12) {
    // This header is nine characters long including both line feeds. Tests that put their own
    // lines between header and corners cut it off with substr(9), so a change here must be matched
    // there.
    std::string s = "0\n3DFACE\n";
    if (layer) s += "  8\n" + std::string(layer) + "\n";
    if (color) s += "62\n" + std::string(color) + "\n";
    int32_t written = 0;
    for (int32_t k = 0; k < 4 && written < coordinateCodes; ++k) {
        // Corners wrap round when fewer than four are given: a single point is written four times,
        // which makes a face without area.
        const Vector3& p = c[static_cast<size_t>(k) % c.size()];
        const double v[3] = {p.x, p.y, p.z};
        for (int32_t a = 0; a < 3 && written < coordinateCodes; ++a, ++written)
            s += std::to_string(10 * (a + 1) + k) + "\n" + std::to_string(v[a]) + "\n";
    }
    return s;
}

// The group codes are padded unevenly on purpose of coverage: "  0", "0" and "   0" all have to be
// read as the same code.
std::string entities(const std::string& body) {
    return "  0\nSECTION\n  2\nENTITIES\n" + body + "0\nENDSEC\n   0\nEOF\n";
}

const std::vector<Vector3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// Shares no corner with kSquare, so both can lie on one layer without being welded together.
const std::vector<Vector3> kFarSquare = {{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}};

// ---- colour table ----

TEST_F(DxfModelFile, ColourTableSpotValues) {
    struct Case {
        int32_t number;
        float r, g, b;
    } cases[] = {
        {1, 1, 0, 0},
        {2, 1, 1, 0},
        {7, 1, 1, 1},
        {8, 0, 0, 0},
        {9, 0, 0, 1},
        {10, 1, 0, 0},
        {11, 1, 0.498f, 0.498f},
        {12, 0.651f, 0, 0},
        {30, 1, 0.498f, 0},
        {34, 0.498f, 0.247f, 0},
        {249, 0.149f, 0.075f, 0.09f},
        {250, 0.196f, 0.196f, 0.196f},
        {252, 0.463f, 0.463f, 0.463f},
        {256, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // The starting values occur nowhere in the table, so a channel left unset would show. The
        // alpha of 0.25 must survive, as the lookup sets red, green and blue alone.
        ColorRGBA out(9, 9, 9, 0.25f);
        ASSERT_EQ(AciColorToRgb(c.number, out), 0) << c.number;
        EXPECT_EQ(out.r, c.r) << c.number;
        EXPECT_EQ(out.g, c.g) << c.number;
        EXPECT_EQ(out.b, c.b) << c.number;
        EXPECT_EQ(out.a, 0.25f) << c.number;
    }
    ColorRGBA untouched(0.1f, 0.2f, 0.3f, 0.4f);
    // 0 and 257 lie just outside the accepted range of 1 to 256. A refused number returns -1 and
    // must leave the caller's colour as it was.
    for (int32_t bad : {0, 257, -1}) {
        EXPECT_EQ(AciColorToRgb(bad, untouched), -1);
        EXPECT_EQ(untouched.r, 0.1f);
    }
}

TEST_F(DxfModelFile, NearestColours) {
    // The blue row also depends on the tie rule, since 9 is the same blue as 5. The white row has
    // alpha 0 and still gives 7, so alpha does not count towards the distance.
    struct Case {
        ColorRGBA color;
        int32_t number;
    } cases[] = {
        {{1, 0, 0, 1}, 1}, // ties keep the lower number: 10 is red too
        {{0.498f, 0.247f, 0, 1}, 34},
        {{0.5f, 0.5f, 0.5f, 1}, 252},
        {{1, 1, 1, 0}, 7},
        {{0, 0, 0, 1}, 8},
        {{0, 0, 1, 1}, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(NearestAciColor(c.color), c.number);
}

TEST_F(DxfModelFile, LayerNamesLoseTheCharactersCadProgramsRefuse) {
    // Replacement is one for one and runs are not shortened: the three characters "), " become
    // three underscores, and the name keeps its length of 20.
    std::string name = "Logo.1 (a/b\\c), big!";
    sanitizeDxfLayerName(name);
    EXPECT_EQ(name, "Logo_1__a_b_c___big_");
}

// ---- writer ----

TEST_F(DxfModelFile, WritesQuadTriangleAndPentagonByteForByte) {
    auto* o = new ObjectP(&scene, "Logo.1");
    PolyMesh& m = o->mesh();
    // All points have z = 1, which makes the axis change visible: the file holds (x, -z, y), so
    // (1, 2, 1) comes out as 1, -1, 2.
    for (const Vector3& p : std::vector<Vector3>{{0, 0, 1}, {1, 0, 1}, {1, 2, 1}, {0, 2, 1}, {0.5, 3, 1}})
        m.addVertex(p);
    // The polygons alternate between sections 0 and 1, so the expected text also fixes the output
    // order: faces are grouped by section, and the triangle added second is written last.
    addPolygon(m, 0, {0, 1, 2, 3});
    addPolygon(m, 1, {0, 1, 2});
    addPolygon(m, 0, {0, 1, 2, 3, 4});
    auto* red = new MaterialX(&scene, "red");
    red->setDiffuse(ColorRGBA(1, 0, 0, 1));
    o->setMaterial(0, "red");
    std::string path = dir.path("logo.dxf");
    ASSERT_EQ(exportObjects({o}, path), 0);
    auto entity = [](const char* layer, const char* color, std::vector<const char*> c) {
        std::string s = "0\r\n3DFACE\r\n  8\r\n" + std::string(layer) + "\r\n62\r\n   " + color + "\r\n";
        const char* codes[4][3] = {{"10", "20", "30"}, {"11", "21", "31"}, {"12", "22", "32"}, {"13", "23", "33"}};
        for (size_t k = 0; k < 4; ++k)
            for (size_t a = 0; a < 3; ++a) s += std::string(codes[k][a]) + "\r\n" + c[k * 3 + a] + "\r\n";
        return s;
    };
    const char* quad[] = {"0.000000", "-1.000000", "0.000000", "1.000000", "-1.000000", "0.000000",
                          "1.000000", "-1.000000", "2.000000", "0.000000", "-1.000000", "2.000000"};
    // The pentagon 0-1-2-3-4 is split into the quadrilateral 0-1-2-3 and the triangle 0-3-4. An
    // entity has room for four corners, so a triangle repeats its last one.
    const char* lastTri[] = {"0.000000", "-1.000000", "0.000000", "0.000000", "-1.000000", "2.000000",
                             "0.500000", "-1.000000", "3.000000", "0.500000", "-1.000000", "3.000000"};
    const char* triangle[] = {"0.000000", "-1.000000", "0.000000", "1.000000", "-1.000000", "0.000000",
                              "1.000000", "-1.000000", "2.000000", "1.000000", "-1.000000", "2.000000"};
    std::string expected = "999\r\nCREATED_BY_BRINMOOR_3D-QUENDRIX\r\n999\r\nDXF_FILE\r\n  0\r\nSECTION\r\n"
                           "  2\r\nENTITIES\r\n";
    // The layer is the cleaned object name plus the section number counted from 1, so section 0
    // becomes "Logo_1-Sec_1".
    expected += entity("Logo_1-Sec_1", "1", {std::begin(quad), std::end(quad)});
    expected += entity("Logo_1-Sec_1", "1", {std::begin(quad), std::end(quad)}); // the pentagon's quadrilateral
    expected += entity("Logo_1-Sec_1", "1", {std::begin(lastTri), std::end(lastTri)});
    expected += entity("Logo_1-Sec_2", "252", {std::begin(triangle), std::end(triangle)}); // no material: grey
    expected += "0\r\nENDSEC\r\n   0\r\nEOF\r\n";
    EXPECT_EQ(fileText(path), expected);
}

TEST_F(DxfModelFile, UnsectionedFacesGoToTheExportLayerInGrey) {
    auto* o = new ObjectP(&scene, "Box");
    addCubeCorners(o->mesh());
    // Section -1 marks faces that belong to no section. Their layer name is fixed and does not
    // contain the object's name, which the last assert checks.
    addCubeFaces(o->mesh(), {-1});
    std::string path = dir.path("box.dxf");
    ASSERT_EQ(exportObjects({o}, path), 0);
    std::string text = fileText(path);
    EXPECT_NE(text.find("  8\r\nQuend_Export\r\n62\r\n   252\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Box"), std::string::npos);
}

TEST_F(DxfModelFile, EverySectionOfAnImportedObjectKeepsItsOwnColour) {
    auto* o = new ObjectP(&scene, "Two");
    addCubeCorners(o->mesh());
    addCubeFaces(o->mesh(), {0, 1});
    for (auto [name, color] : {std::pair<const char*, ColorRGBA>{"blue", {0, 0, 1, 1}}, {"green", {0, 1, 0, 1}}})
        (new MaterialX(&scene, name))->setDiffuse(color);
    o->setMaterial(0, "blue");
    o->setMaterial(1, "green");
    std::string path = dir.path("two.dxf");
    ASSERT_EQ(exportObjects({o}, path), 0);
    std::string text = fileText(path);
    EXPECT_NE(text.find("Two-Sec_1\r\n62\r\n   5\r\n"), std::string::npos);
    EXPECT_NE(text.find("Two-Sec_2\r\n62\r\n   3\r\n"), std::string::npos);
}

TEST_F(DxfModelFile, LayerCyclingObjectFrameByFrame) {
    CyclingObject cycling(scene, "Cycle");
    auto* after = new ObjectP(&scene, "After");
    addCubeCorners(after->mesh());
    addCubeFaces(after->mesh(), {0});
    // Frame 4 is neither the first nor the last frame exported, so the assert after the export
    // shows that the writer puts the caller's frame back after stepping through 1 to 30.
    setCurrentFrame(4);
    std::string path = dir.path("cycle.dxf");
    ASSERT_EQ(exportObjects({cycling.object, after}, path), 0);
    EXPECT_EQ(currentFrame(), 4);
    std::string text = fileText(path);
    EXPECT_NE(text.find("\r\nCycle-Frm1-Sec_"), std::string::npos);
    EXPECT_NE(text.find("\r\nCycle-Frm30-Sec_"), std::string::npos);
    EXPECT_EQ(text.find("\r\nCycle-Frm31"), std::string::npos);
    // The imported object after it is written once.
    size_t count = 0;
    for (size_t at = text.find("After-Sec_1"); at != std::string::npos; at = text.find("After-Sec_1", at + 1)) ++count;
    // A cube has six faces and each entity carries one layer line. Had this object been repeated
    // for 30 frames, the count would be 180.
    EXPECT_EQ(count, 6u);
}

TEST_F(DxfModelFile, AnObjectThatBuildsNoMeshIsPassedOver) {
    auto* empty = new ObjectX(&scene, "No Face");
    auto* good = new ObjectP(&scene, "Good");
    addCubeCorners(good->mesh());
    addCubeFaces(good->mesh(), {0});
    std::string path = dir.path("passed.dxf");
    ASSERT_EQ(exportObjects({empty, good}, path), 0);
    // The search uses the cleaned spelling, because the blank in "No Face" would be written as an
    // underscore.
    EXPECT_EQ(fileText(path).find("No_Face"), std::string::npos);
    EXPECT_NE(fileText(path).find("Good-Sec_1"), std::string::npos);
}

TEST_F(DxfModelFile, BakedCornersAreInWorldSpace) {
    auto* o = new ObjectP(&scene, "Moved");
    addCubeCorners(o->mesh());
    addCubeFaces(o->mesh(), {0});
    o->transform().setTranslate(Vector3(10, 20, 30));
    struct Case {
        bool bake;
        // The first corner is the origin. Unbaked, its y is the negated z, hence "-0.000000".
        // Baked, the move to (10, 20, 30) is applied before the axis change, which gives 10, -30,
        // 20.
        const char* firstCorner;
    } cases[] = {
        {false, "10\r\n0.000000\r\n20\r\n-0.000000\r\n30\r\n0.000000\r\n"},
        {true, "10\r\n10.000000\r\n20\r\n-30.000000\r\n30\r\n20.000000\r\n"},
    };
    for (const Case& c : cases) {
        std::string path = dir.path("moved.dxf");
        ASSERT_EQ(exportObjects({o}, path, c.bake), 0);
        EXPECT_NE(fileText(path).find(c.firstCorner), std::string::npos) << c.bake;
    }
}

TEST_F(DxfModelFile, FailuresLeaveNoFile) {
    auto* bare = new ObjectP(&scene, "Bare");
    // Corners without any polygon: there is a mesh, but nothing in it that could become a 3DFACE.
    addCubeCorners(bare->mesh());
    std::string path = dir.path("bare.dxf");
    EXPECT_EQ(exportObjects({bare}, path), -1);
    EXPECT_EQ(diag, "write_dxf: no faces to export in 'Bare'.\n");
    EXPECT_FALSE(fileExists(path));
    // The object is the same one that has no faces, yet the message is about the path alone, so
    // opening the file comes before looking at the meshes.
    std::string nowhere = dir.path("no/such/folder.dxf");
    EXPECT_EQ(exportObjects({bare}, nowhere), -1);
    EXPECT_EQ(diag, "Cannot open '" + nowhere + "'.\n");
}

// ---- reader ----

TEST_F(DxfModelFile, OwnFileReadsBackOneObjectPerLayer) {
    auto* o = new ObjectP(&scene, "Logo.1");
    addCubeCorners(o->mesh());
    addCubeFaces(o->mesh(), {0, 1});
    (new MaterialX(&scene, "red"))->setDiffuse(ColorRGBA(1, 0, 0, 1));
    o->setMaterial(0, "red");
    o->transform().setTranslate(Vector3(3, 4, 5)); // not baked: the file holds the object's own coordinates
    std::string path = dir.path("own.dxf");
    ASSERT_EQ(exportObjects({o}, path), 0);
    ASSERT_TRUE(importFile(path).ok());
    ASSERT_EQ(created.count(), 2);
    EXPECT_STREQ(createdObject(0)->name(), "Logo_1-Sec_1");
    EXPECT_STREQ(createdObject(0)->origName(), "Logo_1-Sec_1");
    EXPECT_STREQ(createdObject(1)->name(), "Logo_1-Sec_2");
    for (int32_t i = 0; i < 2; ++i) {
        const PolyMesh& m = createdObject(i)->mesh();
        EXPECT_EQ(m.polygonCount(), 3);
        // Three faces of one cube half meet in the corner they share: welded, seven corners remain.
        EXPECT_EQ(m.vertexCount(), 7);
        for (int32_t v = 0; v < m.vertexCount(); ++v) {
            // Going through the world matrix tests where the corners end up, however the reader
            // divides them between mesh and transform. Exactly 0 or 1 shows that the axis change
            // was undone and that the shift by (3, 4, 5) never reached the file.
            Vector3 w = Matrix4::transformPoint(createdObject(i)->worldMatrix(), m.getVertex(v));
            for (double c : {w.x, w.y, w.z}) EXPECT_TRUE(c == 0.0 || c == 1.0) << c;
        }
    }
    // The file carries a colour number and no material name, so "red" comes back as "DXF color 1".
    // The second section had no material and comes back as grey 252.
    MaterialX* red = material("DXF color 1");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->diffuse().r, 1.0f);
    EXPECT_EQ(red->diffuse().g, 0.0f);
    EXPECT_STREQ(createdObject(0)->materialRef(0)->name(), "DXF color 1");
    EXPECT_STREQ(createdObject(1)->materialRef(0)->name(), "DXF color 252");
}

TEST_F(DxfModelFile, SharedColoursAndSecondImports) {
    const std::string text =
        entities(face("Alpha", "5", kSquare) + face("Beta", "   5", kFarSquare) + face("Gamma", "3", kSquare));
    ASSERT_TRUE(importText(text).ok());
    ASSERT_EQ(created.count(), 3);
    EXPECT_STREQ(createdObject(0)->materialRef(0)->name(), "DXF color 5");
    EXPECT_STREQ(createdObject(1)->materialRef(0)->name(), "DXF color 5");
    EXPECT_STREQ(createdObject(2)->materialRef(0)->name(), "DXF color 3");
    // Same text into the same scene: the names are taken, so objects and materials get the suffix
    // ".1". The import makes its own materials but still shares them between its layers, which is
    // why there is a 5.1 and no 5.2.
    ASSERT_TRUE(importText(text).ok());
    EXPECT_STREQ(createdObject(0)->name(), "Alpha.1");
    EXPECT_STREQ(createdObject(0)->materialRef(0)->name(), "DXF color 5.1");
    EXPECT_STREQ(createdObject(1)->materialRef(0)->name(), "DXF color 5.1");
    EXPECT_NE(material("DXF color 5.1"), nullptr);
    EXPECT_EQ(material("DXF color 5.2"), nullptr);
}

TEST_F(DxfModelFile, MaterialNamesMatchOnlyTheirOwnUniqueVariants) {
    // An entry answers for a name if it is equal to it or continues it with a dot, as a name made
    // unique by the scene does. So "DXF color 5.1" answers for 5, but not for 51.
    const std::vector<std::string> table = {"DXF color 5.1", "DXF color 3", "", "DXF color 55"};
    EXPECT_EQ(indexOfMaterialName(table, "DXF color 5"), 0);
    EXPECT_EQ(indexOfMaterialName(table, "DXF color 3"), 1);
    EXPECT_EQ(indexOfMaterialName(table, "DXF color 55"), -1); // not the variant of colour 5; the scan ends at ""
    EXPECT_EQ(indexOfMaterialName(table, "DXF color 51"), -1);
    EXPECT_EQ(indexOfMaterialName({}, "DXF color 5"), -1);
}

TEST_F(DxfModelFile, IndexedMaterialTableAnswersAsTheScan) {
    // Random layers set to random names, empty entries and overwrites included, asked after every step.
    const std::vector<std::string> names = {"",
                                            "DXF color 5",
                                            "DXF color 5.1",
                                            "DXF color 5.2",
                                            "DXF color 55",
                                            "DXF color 3",
                                            "DXF color 3.x",
                                            "DXF color 1.",
                                            "DXF color 1"};
    // The table is checked against the plain linear scan as the reference. The two rules an index
    // can easily miss are that the lowest matching position wins and that an empty entry hides
    // everything after it.
    DxfMaterialTable table;
    std::vector<std::string> plain;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        // A fixed seed makes a failing step repeatable, and the unsigned arithmetic wraps by
        // definition. The upper bits are used because the low bits of such a generator repeat
        // after short cycles.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int32_t step = 0; step < 3000; ++step) {
        const int32_t at = static_cast<int32_t>(next(12));
        const std::string& name = names[next(static_cast<uint32_t>(names.size()))];
        table.set(at, name);
        // Positions skipped over become empty names and so end the scan. Setting layer 7 in a
        // table of three leaves 3 to 6 empty, and a name at 7 stays out of reach until they are
        // filled.
        if (plain.size() <= static_cast<size_t>(at)) plain.resize(static_cast<size_t>(at) + 1);
        plain[static_cast<size_t>(at)] = name;
        for (const std::string& asked : names)
            ASSERT_EQ(table.find(asked), indexOfMaterialName(plain, asked)) << "step " << step << " " << asked;
    }
}

TEST_F(DxfModelFile, FacesAndColoursFollowTheLayerGivenLast) {
    // A face before any layer code joins the first layer; a colour before its face's layer code is the previous
    // layer's; the last colour given on a layer wins.
    const std::string text =
        entities(face(nullptr, nullptr, kSquare) + face("first", "1", kFarSquare) + "0\n3DFACE\n62\n2\n  8\nsecond\n" +
                 face(nullptr, nullptr, kSquare).substr(9) + face("second", "3", kFarSquare));
    ASSERT_TRUE(importText(text).ok());
    ASSERT_EQ(created.count(), 2);
    EXPECT_STREQ(createdObject(0)->name(), "first");
    EXPECT_EQ(createdObject(0)->mesh().polygonCount(), 2);
    EXPECT_STREQ(createdObject(0)->materialRef(0)->name(), "DXF color 2");
    EXPECT_STREQ(createdObject(1)->name(), "second");
    EXPECT_STREQ(createdObject(1)->materialRef(0)->name(), "DXF color 3");
}

TEST_F(DxfModelFile, OddInputs) {
    // A non-empty reason is compared with the file's path in front of it. Several odd texts are no
    // error at all and merely produce no object.
    struct Case {
        const char* what;
        std::string text;
        const char* reason; // "" when the text reads
        int32_t objects;
    } cases[] = {
        {"LINE between faces",
         entities(face("L", nullptr, kSquare) + "0\nLINE\n  8\nother\n10\n9\n20\n9\n30\n9\n" +
                  face(nullptr, nullptr, kFarSquare)),
         "", 1},
        {"nine coordinate codes", entities(face("L", nullptr, kSquare, 9) + face("L", nullptr, kSquare)),
         ": a 3DFACE begins before the last one had all its corners.", 0},
        {"nine codes at the end", entities(face("L", nullptr, kSquare, 9)),
         ": the last 3DFACE lacks some of its corners.", 0},
        {"a fourth corner under a code of no corner",
         entities(face("L", nullptr, kSquare, 9) + "14\n1\n24\n1\n34\n1\n" + face("L", nullptr, kSquare)),
         ": a 3DFACE begins before the last one had all its corners.", 0},
        {"no ENDSEC", "  0\nSECTION\n  2\nENTITIES\n" + face("L", nullptr, kSquare),
         ": the text ends inside the ENTITIES section.", 0},
        {"3DFACE with a trailing blank", entities("0\n3DFACE \n  8\nL\n" + face(nullptr, nullptr, kSquare).substr(9)),
         "", 0},
        {"faces without any layer", entities(face(nullptr, nullptr, kSquare)), "", 0},
        {"an empty layer value names layer 0",
         entities("0\n3DFACE\n  8\n\n" + face(nullptr, nullptr, kSquare).substr(9)), "", 1},
        {"empty file", "", "", 0},
        {"face after the ENTITIES section",
         entities(face("L", nullptr, kSquare)) + "0\nSECTION\n2\nBLOCKS\n" + face("M", nullptr, kSquare) +
             "0\nENDSEC\n",
         "", 1},
        {"a face that welds to nothing", entities(face("L", nullptr, {{1, 1, 1}})), "", 0},
        {"CR line ends",
         "  0\rSECTION\r  2\rENTITIES\r0\r3DFACE\r  8\rL\r10\r0\r20\r0\r30\r0\r11\r1\r21\r0\r31\r0\r"
         "12\r1\r22\r1\r32\r0\r13\r1\r23\r1\r33\r0\r0\rENDSEC\r",
         "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case keeps the object count, which has to be 0 after a failure,
        // free of what earlier cases created.
        SceneX local;
        std::string path = dir.path("odd.dxf");
        writeText(path, c.text);
        PtrArrayOf<ObjectP> out;
        const ReadError e = read_dxf(path.c_str(), local.rootGroup(), out);
        EXPECT_EQ(e.reason(), c.reason[0] ? path + c.reason : std::string());
        EXPECT_EQ(out.count(), c.objects);
        if (!e.ok()) {
            EXPECT_EQ(local.objectCount(), 0);
        }
    }
}

TEST_F(DxfModelFile, ManyLongLayersAndAbsurdColours) {
    std::string body;
    for (int32_t i = 0; i < 150; ++i) {
        std::string layer = "layer-" + std::to_string(i) + std::string(300, 'x');
        // The modulus is not reached with 150 layers, so colours run from 1 to 150 with no
        // repeats. That gives the 150 materials expected below.
        body += face(layer.c_str(), std::to_string(1 + i % 300).c_str(), kSquare);
    }
    body += face("absurd", "123456789012345678901234567890", kSquare);
    body += face("absurd", "5x", kFarSquare);
    ASSERT_TRUE(importText(entities(body)).ok());
    ASSERT_EQ(created.count(), 151);
    // The layer name has 9 + 300 = 309 characters and is cut to 255. The number stands at the
    // front, so shortened names still differ.
    EXPECT_EQ(std::string(createdObject(149)->name()).size(), 255u);
    EXPECT_EQ(std::string(createdObject(149)->name()).rfind("layer-149xx", 0), 0u);
    EXPECT_STREQ(createdObject(149)->materialRef(0)->name(), "DXF color 150");
    // Colour values that are no 16-bit number make no material.
    EXPECT_EQ(scene.materialCount(), 150);
    EXPECT_EQ(material("DXF color 5x"), nullptr);
    MaterialX* black = nullptr;
    // 0 and 300 are readable numbers outside the colour table. Unlike the unreadable values above
    // they do make a material, with all four diffuse channels at 0.
    ASSERT_TRUE(importText(entities(face("zero", "0", kSquare) + face("big", "300", kFarSquare))).ok());
    for (const char* name : {"DXF color 0", "DXF color 300"}) {
        black = material(name);
        ASSERT_NE(black, nullptr) << name;
        EXPECT_EQ(black->diffuse().r + black->diffuse().g + black->diffuse().b + black->diffuse().a, 0.0f);
    }
}

TEST_F(DxfModelFile, RealFiles) {
    struct Case {
        const char* file;
        int32_t result, objects, polygons;
    } cases[] = {
        {"dxf/PinkEggFromLW.dxf", 0, 1, 288},                             // bare line feeds and a code 70 in every face
        {"dxf/lineTest.dxf", 0, 1, 2},        {"dxf/wuson.dxf", 0, 0, 0}, // a polyline mesh: no 3DFACE
        {"dxf/issue_2229.dxf", 0, 0, 0},                                  // no 3DFACE
        {"dxf/points.dxf", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SceneX local;
        PtrArrayOf<ObjectP> out;
        ASSERT_EQ(read_dxf(modelData(c.file).c_str(), local.rootGroup(), out).ok() ? 0 : -1, c.result);
        ASSERT_EQ(out.count(), c.objects);
        int64_t polygons = 0;
        for (int32_t i = 0; i < out.count(); ++i) polygons += out.at(i)->mesh().polygonCount();
        EXPECT_EQ(polygons, c.polygons);
    }
}

TEST_F(DxfModelFile, LineTestFileInDetail) {
    ASSERT_TRUE(importFile(modelData("dxf/lineTest.dxf")).ok());
    ASSERT_EQ(created.count(), 1);
    ObjectP* o = createdObject(0);
    EXPECT_STREQ(o->name(), "1");
    // Four corners plus three, less the two on the shared edge, leave five.
    EXPECT_EQ(o->mesh().vertexCount(), 5); // the quad and the triangle share an edge
    EXPECT_EQ(o->mesh().polygon(0).count(), 4);
    EXPECT_EQ(o->mesh().polygon(1).count(), 3); // the repeated fourth corner welded away
    EXPECT_STREQ(o->materialRef(0)->name(), "DXF color 1");
}

TEST_F(DxfModelFile, ExportedFilesReadByAnIndependentReader) {
    auto* o = new ObjectP(&scene, "Logo");
    addCubeCorners(o->mesh());
    addCubeFaces(o->mesh(), {0, 1});
    std::string path = dir.path("peer.dxf");
    ASSERT_EQ(exportObjects({o}, path), 0);
    // The counts come from the assimp tool, so a mistake made alike in this writer and this reader
    // would still be noticed. Without the tool the test is skipped, not failed.
    AssimpCounts c = assimpInfo(path);
    if (!c.ran) GTEST_SKIP() << "assimp is not installed";
    EXPECT_EQ(c.faces, 12); // six quadrilaterals, triangulated
}

TEST_F(DxfModelFile, HashedWeldJoinsWithinTheTolerance) {
    PolyMesh src;
    for (const Vector3& p : std::vector<Vector3>{
             {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0.0009, 0, 0}, {1.0005, 1, 0}, {0, 1, 0}, {0.0011, 0, 0}})
        src.addVertex(p);
    addPolygon(src, 0, {0, 1, 2, 3}); // triangle with a repeated corner
    addPolygon(src, 1, {4, 1, 5, 6}); // welds onto 0, 1, 2 and a new corner
    addPolygon(src, 2, {0, 4, 7});    // two corners weld together: two corners left, dropped
    PolyMesh out;
    weldMeshHashed(src, out, 0.001);
    // Distances are measured to the corner that was kept. Corner 7 at 0.0011 is within 0.001 of
    // corner 4, but 4 was already merged into 0, from which 7 is too far away. It therefore stays
    // as the fifth vertex, even though its polygon is dropped.
    EXPECT_EQ(out.vertexCount(), 5);
    ASSERT_EQ(out.polygonCount(), 2);
    EXPECT_EQ(out.polygon(0).count(), 3);
    EXPECT_EQ(out.polygon(1).count(), 4);
    EXPECT_EQ(out.polygon(1).section, 1);
    // Corner 4 became vertex 0 and corner 5 became vertex 2, so vertices keep the numbers of their
    // first appearance and the polygon keeps its section.
    EXPECT_EQ(out.polygon(1).vertexList()[0], 0);
    EXPECT_EQ(out.polygon(1).vertexList()[2], 2);
}

} // namespace
} // namespace qx
