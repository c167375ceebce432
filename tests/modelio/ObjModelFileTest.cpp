/*
 * Tests the OBJ writer and reader, write_obj and read_obj, through real files in a scratch folder.
 * The fixture builds objects in one scene, exports them or imports a text or a file, and keeps the
 * messages in diag and the new objects in created, so that a test can check result, messages and
 * geometry together. Writer tests look at the lines of the written file, reader tests at the
 * objects made, and the round-trip test feeds one into the other. An import empties created but
 * not the scene, so names taken earlier stay taken.
 */
#include "modelio/ObjModelFile.h"

#include "scene/core/Diagnostics.h"
#include "scene/material/MaterialX.h"
#include "scene/member/FrameValues.h"
#include "scene/member/MappedObject.h"
#include "tests/modelio/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

using namespace test;

class ObjModelFile : public testing::Test {
protected:
    // The frame values live outside the fixture, as setCurrentFrame takes no scene. They are reset
    // on both sides of a test so that a frame set in one cannot reach the next.
    void SetUp() override { resetFrameValues(); }
    void TearDown() override { resetFrameValues(); }

    ObjectP* objectP(const char* name) { return new ObjectP(&scene, name); }

    // Exports the objects; the writer's result, with its diagnostics kept in diag.
    int32_t exportObjects(std::initializer_list<MappedObject*> objects, const std::string& path, bool bake = false) {
        PtrArrayOf<MappedObject> list;
        // MappedObject is the common base, so ObjectP and ObjectX objects can go into one export.
        for (MappedObject* o : objects) list.push(o);
        // Made just before the call, so that diag holds the messages of this export alone and
        // replaces those of the call before.
        DiagnosticsCapture capture;
        // The last argument is the line end: the byte-for-byte test expects CR LF, and lines()
        // takes the CR off for the other tests.
        int32_t r = write_obj(path.c_str(), list, 1, bake, "\r\n");
        diag = capture.text();
        return r;
    }

    // Imports the text as a file; the reader's result, with the new objects in created.
    ReadError importText(const std::string& text) {
        // The same in.obj is used each time, so a second import in a test replaces the first one's
        // text.
        std::string path = dir.path("in.obj");
        writeText(path, text);
        return importFile(path);
    }
    ReadError importFile(const std::string& path) {
        // The list is emptied, but objects of earlier imports stay in the scene and hold their
        // names; ASecondImportGetsUniqueNames depends on that.
        created.clear();
        DiagnosticsCapture capture;
        ReadError r = read_obj(path.c_str(), scene.rootGroup(), created);
        diag = capture.text();
        return r;
    }
    ObjectP* createdObject(int32_t i) { return created.at(i); }

    SceneX scene;
    ScratchDir dir;
    PtrArrayOf<ObjectP> created;
    std::string diag;
};

// Splits at LF and drops one CR before it, so text with either line end gives the same result. A
// last line without a line end is still returned, and a line end at the very end adds no empty
// line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The prefix is matched literally: "v " picks vertices alone, while "v" takes vt and vn lines too.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines(text))
        if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
}

// The corner lists of polygon i as v/t/n text, for comparing meshes.
std::string polygonText(const PolyMesh& mesh, int32_t i) {
    // Coordinates go into the text instead of indices, so two meshes that number their vertices
    // differently can still compare equal. The section is not part of the text, so a difference
    // there goes unnoticed.
    const PolyMesh::Polygon& p = mesh.polygon(i);
    std::string s = std::to_string(p.kind()) + ":";
    for (int32_t k = 0; k < p.count(); ++k) {
        const Vector3& v = mesh.getVertex(p.vertexList()[k]);
        char b[128];
        // Six decimals, as many as the written file has, so rounding on the way through a file
        // does not show up as a difference.
        std::snprintf(b, sizeof b, " (%.6f %.6f %.6f)", v.x, v.y, v.z);
        s += b;
        if (p.normalList()) {
            const Vector3& n = mesh.getNormal(p.normalList()[k]);
            std::snprintf(b, sizeof b, "n(%.4f %.4f %.4f)", n.x, n.y, n.z);
            s += b;
        }
        if (p.uvList()) {
            const Vector3& t = mesh.getUV(p.uvList()[k]);
            std::snprintf(b, sizeof b, "t(%.4f %.4f)", t.x, t.y);
            s += b;
        }
    }
    return s;
}

// ---- writer ----

TEST_F(ObjModelFile, WritesTheDocumentedLayoutByteForByte) {
    ObjectP* tri = objectP("Tri");
    PolyMesh& m = tri->mesh();
    m.addVertex(Vector3(0, 0, 0));
    m.addVertex(Vector3(1, 0, 0));
    m.addVertex(Vector3(0, 1, 0.5));
    // No polygon refers to this normal: it is still counted in the header and written as a vn
    // line, while the face stays "f 1 2 3" without a normal part.
    m.addNormal(Vector3(0, 0, 1));
    addPolygon(m, -1, {0, 1, 2});
    // A line counts among the header's 2 polygons. Its indices 0 and 1 are written from 1, as "l 1
    // 2".
    m.addPolygon(kPolygonLine, -1, 2, std::vector<int32_t>{0, 1}.data(), 0, nullptr, 0, nullptr);
    std::string path = dir.path("tri.obj");
    ASSERT_EQ(exportObjects({tri}, path), 0);
    EXPECT_EQ(fileText(path), "#\r\n# *** Brinmoor Quendrix generated OBJ file ***\r\n#\r\n"
                              "# Object 'Tri'\r\n#\r\n# 3 vertices.\r\n# 0 texture vertices.\r\n# 1 normals.\r\n"
                              "# 2 polygons.\r\n#\r\n"
                              "v 0.000000 0.000000 0.000000\r\nv 1.000000 0.000000 0.000000\r\n"
                              "v 0.000000 1.000000 0.500000\r\nvn 0.000000 0.000000 1.000000\r\n"
                              "#\r\ng Tri\r\n#\r\nf 1 2 3\r\nl 1 2\r\n");
    EXPECT_EQ(diag, "");
}

TEST_F(ObjModelFile, IndexBasesContinueAcrossObjects) {
    ObjectP* big = objectP("Big");
    addCubeCorners(big->mesh());
    addCubeFaces(big->mesh(), {-1});
    ObjectP* small = objectP("Small");
    for (int32_t i = 0; i < 4; ++i) {
        small->mesh().addVertex(Vector3(i, 0, 0));
        small->mesh().addUV(Vector3(i, 0, 0));
        small->mesh().addNormal(Vector3(0, 0, 1));
    }
    addPolygon(small->mesh(), -1, {0, 1, 2, 3}, true, true);
    std::string path = dir.path("two.obj");
    ASSERT_EQ(exportObjects({big, small}, path), 0);
    std::vector<std::string> faces = linesStartingWith(fileText(path), "f ");
    // Six cube faces and one quad.
    ASSERT_EQ(faces.size(), 7u);
    EXPECT_EQ(faces[0], "f 1/1/1 3/3/3 4/4/4 2/2/2");
    // Indices in the file run on from object to object. Big writes eight vertices, eight texture
    // vertices and eight normals, so Small's index 0 becomes 8 + 0 + 1 = 9 in all three places.
    EXPECT_EQ(faces[6], "f 9/9/9 10/10/10 11/11/11 12/12/12");
}

TEST_F(ObjModelFile, GroupsPerSectionNamedWithUnderscores) {
    ObjectP* logo = objectP("My Logo");
    addCubeCorners(logo->mesh());
    // The two sections alternate over the six faces, so each gets three, never two in a row. One
    // group per section is expected all the same, which means the writer has to gather the faces
    // instead of starting a group at each change.
    addCubeFaces(logo->mesh(), {0, 2});
    std::string path = dir.path("logo.obj");
    ASSERT_EQ(exportObjects({logo}, path), 0);
    std::string text = fileText(path);
    // The suffix counts from 1: section 0 becomes Section_1 and section 2 becomes Section_3, with
    // no group for the empty section between them. The blank turns into an underscore here but
    // stays in the comment line checked next.
    EXPECT_EQ(linesStartingWith(text, "g "), (std::vector<std::string>{"g My_Logo-Section_1", "g My_Logo-Section_3"}));
    EXPECT_EQ(linesStartingWith(text, "# Object"), std::vector<std::string>{"# Object 'My Logo'"});
    EXPECT_EQ(linesStartingWith(text, "f ").size(), 6u);
}

TEST_F(ObjModelFile, UnsectionedFacesAreLeftOutBesideSectionsButKeptWithLinesAlone) {
    struct Case {
        std::vector<int32_t> sections;
        std::vector<std::string> groups;
        size_t elements;
    } cases[] = {
        {{0, 1, -1}, {"g Box-Section_1", "g Box-Section_2"}, 4}, // two faces of each section; the -1 faces dropped
        {{-1}, {"g Box"}, 7},                                    // six faces and the line in one group
    };
    for (const Case& c : cases) {
        // A scene for each case, so that the name Box is free both times.
        SceneX local;
        auto* box = new ObjectP(&local, "Box");
        addCubeCorners(box->mesh());
        addCubeFaces(box->mesh(), c.sections);
        // The line has no section either. Beside sections it is left out with the -1 faces, giving
        // 2 + 2 = 4 elements; without sections it is kept, giving 6 + 1 = 7.
        addPolygon(box->mesh(), -1, {0, 7}, false, false, kPolygonLine);
        std::string path = dir.path("box.obj");
        ASSERT_EQ(exportObjects({box}, path), 0);
        std::string text = fileText(path);
        EXPECT_EQ(linesStartingWith(text, "g "), c.groups);
        EXPECT_EQ(linesStartingWith(text, "f ").size() + linesStartingWith(text, "l ").size(), c.elements);
    }
}

TEST_F(ObjModelFile, CornerForms) {
    ObjectP* o = objectP("Forms");
    PolyMesh& m = o->mesh();
    for (int32_t i = 0; i < 12; ++i) m.addVertex(Vector3(i, i % 2, 0));
    for (int32_t i = 0; i < 5; ++i) m.addUV(Vector3(i, 0, 0));
    for (int32_t i = 0; i < 7; ++i) m.addNormal(Vector3(0, 0, 1));
    // Each list starts with the last entry of its kind: 11 of 12 vertices, 4 of 5 texture
    // vertices, 6 of 7 normals. Written from 1 they become 12, 5 and 7, three different numbers,
    // so lists swapped by mistake would show.
    const int32_t v[3] = {11, 0, 1}, t[3] = {4, 0, 1}, n[3] = {6, 0, 1};
    // The four polygons cover the four corner forms in turn: vertex alone, all three, vertex with
    // normal (the double slash), and vertex with texture vertex.
    m.addPolygon(kPolygonFace, -1, 3, v, 0, nullptr, 0, nullptr);
    m.addPolygon(kPolygonFace, -1, 3, v, 3, t, 3, n);
    m.addPolygon(kPolygonFace, -1, 3, v, 0, nullptr, 3, n);
    m.addPolygon(kPolygonFace, -1, 3, v, 3, t, 0, nullptr);
    std::string path = dir.path("forms.obj");
    ASSERT_EQ(exportObjects({o}, path), 0);
    EXPECT_EQ(linesStartingWith(fileText(path), "f "),
              (std::vector<std::string>{"f 12 1 2", "f 12/5/7 1/1/1 2/2/2", "f 12//7 1//1 2//2", "f 12/5 1/1 2/2"}));
}

TEST_F(ObjModelFile, LayerCyclingObjectIsWrittenFrameByFrameAndTheFrameRestored) {
    CyclingObject cycling(scene, "Cycle");
    ObjectP* after = objectP("After");
    addCubeCorners(after->mesh());
    addCubeFaces(after->mesh(), {-1});
    // The export goes through frames 1 to 30. Frame 7 is neither the first nor the last of them,
    // so a writer that simply stopped somewhere at either end would fail the check below.
    setCurrentFrame(7);
    std::string path = dir.path("cycle.obj");
    ASSERT_EQ(exportObjects({cycling.object, after}, path), 0);
    EXPECT_EQ(currentFrame(), 7);
    std::string text = fileText(path);
    std::vector<std::string> objects = linesStartingWith(text, "# Object");
    // 30 frames of the cycling object and the one plain object after them.
    ASSERT_EQ(objects.size(), 31u);
    EXPECT_EQ(objects[30], "# Object 'After'");
    std::vector<std::string> groups = linesStartingWith(text, "g ");
    ASSERT_EQ(groups.size(), 31u);
    // The extrusion's faces carry material sections, so each frame's group has both suffixes.
    EXPECT_EQ(groups[0].rfind("g Cycle-Frm1-Section_", 0), 0u) << groups[0];
    EXPECT_EQ(groups[29].rfind("g Cycle-Frm30-Section_", 0), 0u) << groups[29];
    EXPECT_EQ(groups[30], "g After");
}

TEST_F(ObjModelFile, ABlockWithoutFacesFailsAndLeavesNoFile) {
    ObjectP* good = objectP("Good");
    addCubeCorners(good->mesh());
    addCubeFaces(good->mesh(), {-1});
    ObjectP* bare = objectP("Bare");
    addCubeCorners(bare->mesh());
    addPolygon(bare->mesh(), -1, {0, 1}, false, false, kPolygonLine); // a line is no face
    std::string path = dir.path("bare.obj");
    // Good could be exported by itself, yet one object whose mesh has no face fails the whole
    // export, and no file with only part of the objects is left behind.
    EXPECT_EQ(exportObjects({good, bare}, path), -1);
    EXPECT_EQ(diag, "write_obj: no geometry to export!\n");
    EXPECT_FALSE(fileExists(path));
}

TEST_F(ObjModelFile, AnObjectThatBuildsNoMeshIsPassedOver) {
    auto* empty = new ObjectX(&scene, "No Face"); // neither face nor style: no mesh at all
    ObjectP* good = objectP("Good");
    addCubeCorners(good->mesh());
    addCubeFaces(good->mesh(), {-1});
    std::string path = dir.path("passed.obj");
    // Having no mesh at all is a different case from Bare's mesh without faces: the object is
    // skipped and the result is still 0.
    ASSERT_EQ(exportObjects({empty, good}, path), 0);
    EXPECT_EQ(linesStartingWith(fileText(path), "# Object"), std::vector<std::string>{"# Object 'Good'"});
}

TEST_F(ObjModelFile, AFileThatCannotBeCreatedIsReported) {
    ObjectP* good = objectP("Good");
    addCubeCorners(good->mesh());
    addCubeFaces(good->mesh(), {-1});
    // The scratch folder is new, so no/such does not exist in it; the writer does not make
    // folders, and opening the file fails.
    std::string path = dir.path("no/such/folder.obj");
    EXPECT_EQ(exportObjects({good}, path), -1);
    EXPECT_EQ(diag, "Cannot open '" + path + "'.\n");
}

TEST_F(ObjModelFile, WriteErrorsAreReportedAndOnlyRegularFilesRemoved) {
    ObjectP* good = objectP("Good");
    addCubeCorners(good->mesh());
    addCubeFaces(good->mesh(), {-1});
    // A link to a device whose every write fails: the failure is reported, and the link stays where it was.
    std::string path = dir.path("full.obj");
    // /dev/full can be opened like a file but refuses what is written to it, so the failure comes
    // after the opening and has a message other than "Cannot open".
    if (symlink("/dev/full", path.c_str()) != 0) GTEST_SKIP() << "no symbolic links here";
    EXPECT_EQ(exportObjects({good}, path), -1);
    EXPECT_EQ(diag, "write_obj: cannot write '" + path + "'.\n");
    struct stat st;
    // lstat looks at the link itself; stat would follow it to the device, and the S_ISLNK check
    // below would fail.
    EXPECT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(ObjModelFile, BakedNormalsStayUnitUnderScale) {
    ObjectP* o = objectP("Scaled");
    addCubeCorners(o->mesh());
    addCubeFaces(o->mesh(), {-1});
    o->transform().setScale(Vector3(2, 2, 2));
    o->transform().setTranslate(Vector3(10, 0, 0));
    struct Case {
        bool bake;
        const char* lastVertex;
    } cases[] = {{false, "v 1.000000 1.000000 1.000000"}, {true, "v 12.000000 2.000000 2.000000"}};
    for (const Case& c : cases) {
        std::string path = dir.path("scaled.obj");
        ASSERT_EQ(exportObjects({o}, path, c.bake), 0);
        std::string text = fileText(path);
        // The last cube corner is (1, 1, 1). Baked, it is scaled and then moved: 1 * 2 + 10 = 12
        // for x, and 2 for y and z. Without baking, the mesh's own coordinates are written.
        EXPECT_EQ(linesStartingWith(text, "v ").back(), c.lastVertex);
        // The same line is expected in both cases: a normal treated like a vertex would come out
        // as (10, 2, 0), neither of unit length nor in the right direction.
        EXPECT_EQ(linesStartingWith(text, "vn ").front(), "vn 0.000000 1.000000 0.000000");
    }
}

TEST_F(ObjModelFile, FacesOfThousandsOfCornersAreWrittenAndReadWhole) {
    ObjectP* o = objectP("Disc");
    std::vector<int32_t> corners;
    // One face of 5000 corners makes an f line of nearly 24,000 characters, so neither side may
    // rely on a short line buffer or a small limit on corners.
    for (int32_t i = 0; i < 5000; ++i) {
        double a = 2 * M_PI * i / 5000;
        corners.push_back(o->mesh().addVertex(Vector3(std::cos(a), std::sin(a), 0)));
    }
    addPolygon(o->mesh(), -1, corners);
    std::string path = dir.path("disc.obj");
    ASSERT_EQ(exportObjects({o}, path), 0);
    ASSERT_TRUE(importFile(path).ok());
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(createdObject(0)->mesh().polygon(0).count(), 5000);
}

TEST_F(ObjModelFile, ExportedFilesReadByAnIndependentReader) {
    ObjectP* logo = objectP("My Logo");
    addCubeCorners(logo->mesh());
    addCubeFaces(logo->mesh(), {0, 2});
    ObjectP* quad = objectP("Quad");
    for (int32_t i = 0; i < 4; ++i) quad->mesh().addVertex(Vector3(i & 1, i >> 1, 5));
    // The vertices lie at (0,0), (1,0), (0,1) and (1,1), so the order 0, 1, 3, 2 goes round the
    // square; 0, 1, 2, 3 would cross itself.
    addPolygon(quad->mesh(), -1, {0, 1, 3, 2});
    std::string path = dir.path("peer.obj");
    ASSERT_EQ(exportObjects({logo, quad}, path), 0);
    AssimpCounts c = assimpInfo(path);
    // The tool is optional: without it the test is skipped, after the export itself has been
    // checked.
    if (!c.ran) GTEST_SKIP() << "assimp is not installed";
    EXPECT_EQ(c.meshes, 3); // one per group
    // Six cube faces and one quad, two triangles each: 7 * 2 = 14.
    EXPECT_EQ(c.faces, 14); // 7 quads, triangulated
}

// ---- reader ----

TEST_F(ObjModelFile, RelativeReferencesCountBackFromWhatWasRead) {
    // With three vertices read, -1 is the third and -3 the first.
    ASSERT_TRUE(importText("v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n").ok());
    ASSERT_EQ(created.count(), 1);
    ObjectP* o = createdObject(0);
    // The name an object gets when the file has no g line.
    EXPECT_STREQ(o->name(), "OBJ default");
    ASSERT_EQ(o->mesh().polygonCount(), 1);
    // Corner 1 is the reference -2, the second of the three vertices.
    EXPECT_EQ(o->mesh().getVertex(o->mesh().polygon(0).vertexList()[1]), Vector3(1, 0, 0));
}

TEST_F(ObjModelFile, CornerFormsRead) {
    struct Case {
        const char* face;
        bool uv, normals;
    } cases[] = {
        {"f 1/1 2/2 3/3", false, true}, // no texture vertex: the second number is a normal
        {"f 1//2 2//2 3//2", false, true},
        {"f 1/1/1 2/2/2 3/3/3", true, true},
        {"f 1/1 2/2 3/3 \n vt 0 0", false, true},
    };
    // How a pair such as 1/1 is read depends on what came before the face. In the last case the vt
    // line follows the face, too late to matter, so the second number still counts as a normal.
    for (const Case& c : cases) {
        std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n";
        if (c.uv) text += "vt 0 0\nvt 1 0\nvt 0 1\n";
        ASSERT_TRUE(importText(text + c.face + "\n").ok()) << c.face;
        ASSERT_EQ(created.count(), 1);
        const PolyMesh::Polygon& p = createdObject(0)->mesh().polygon(0);
        EXPECT_EQ(p.uvList() != nullptr, c.uv) << c.face;
        EXPECT_EQ(p.normalList() != nullptr, c.normals) << c.face;
        // The file brings its own normals, so no crease angle is set. A file without normals gets
        // the default angle, as NormalsComputedAtTheCreaseAngleWhenTheFileHasNone checks.
        EXPECT_EQ(createdObject(0)->hardShadingAngle(), -1.0);
        EXPECT_EQ(diag, "OBJ import done.\n");
    }
}

TEST_F(ObjModelFile, GroupsGatherTheirElementsFromAnywhere) {
    ASSERT_TRUE(importText("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                           "f 1 2 3\n" // before any g: the first group named later
                           "g top\nf 1 2 4\n"
                           "g base\nf 1 3 4\n"
                           "g top\nf 2 3 4\n")
                    .ok());
    // One object per name, in the order the names first appear; the second "g top" goes on filling
    // the first object.
    ASSERT_EQ(created.count(), 2);
    EXPECT_STREQ(createdObject(0)->name(), "top");
    // The face before any g line and one face from each of the two top blocks.
    EXPECT_EQ(createdObject(0)->mesh().polygonCount(), 3);
    EXPECT_STREQ(createdObject(1)->name(), "base");
    EXPECT_EQ(createdObject(1)->mesh().polygonCount(), 1);
    EXPECT_EQ(createdObject(1)->mesh().vertexCount(), 3); // only the vertices it uses
}

// A file of one group hands its mesh over whole: the object holds exactly what a copy of the group's faces gives
// when a second group follows (the same elements in the same order, unused ones left out, the same lists).
TEST_F(ObjModelFile, AFileOfOneGroupGivesWhatTheCopyOfThatGroupGives) {
    // The grid holds what a copy could drop or renumber: a first face that starts at vertex 5, a
    // texture vertex nothing uses, a vertex used by the point alone, faces with and without
    // texture, a line and a point.
    const std::string grid =
        "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 1 0\nv 1 1 0.5\nv 2 1 0\nv 9 9 9\nv 0 2 0\nv 1 2 0\nv 2 2 1\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 5 5\n"
        "f 5/3 2/2 1/1 4/4\nf 2 3 6 5\nf 4 5 9 8\nf 5 6 10\nf 5 10 9\nl 1 8\np 7\n";
    const std::string wuson = fileText(modelData("obj/WusonOBJ.obj"));
    ASSERT_FALSE(wuson.empty());
    for (const std::string& body : {grid, wuson}) {
        ASSERT_TRUE(importText("g first\n" + body).ok());
        ASSERT_EQ(created.count(), 1);
        const PolyMesh& whole = createdObject(0)->mesh();
        SceneX other;
        PtrArrayOf<ObjectP> two;
        const std::string path = dir.path("two.obj");
        // The second group is what makes the reader copy: its face shares vertices with the first
        // group, so the lists cannot be handed over whole.
        writeText(path, "g first\n" + body + "\ng second\nf 1 2 3\n");
        // Read directly and not through importFile, which would empty created while its object is
        // still being compared.
        ASSERT_TRUE(read_obj(path.c_str(), other.rootGroup(), two).ok());
        ASSERT_EQ(two.count(), 2);
        const PolyMesh& copied = two.at(0)->mesh();
        ASSERT_EQ(whole.vertexCount(), copied.vertexCount());
        ASSERT_EQ(whole.uvCount(), copied.uvCount());
        ASSERT_EQ(whole.normalCount(), copied.normalCount());
        ASSERT_EQ(whole.polygonCount(), copied.polygonCount());
        for (int32_t i = 0; i < whole.vertexCount(); ++i) EXPECT_EQ(whole.getVertex(i), copied.getVertex(i)) << i;
        for (int32_t i = 0; i < whole.uvCount(); ++i) EXPECT_EQ(whole.getUV(i), copied.getUV(i)) << i;
        for (int32_t i = 0; i < whole.normalCount(); ++i) EXPECT_EQ(whole.getNormal(i), copied.getNormal(i)) << i;
        for (int32_t i = 0; i < whole.polygonCount(); ++i) {
            const PolyMesh::Polygon& a = whole.polygon(i);
            const PolyMesh::Polygon& b = copied.polygon(i);
            // A null list becomes {-99}, which no list of valid indices equals, so a list missing
            // on one side only counts as a difference and no null pointer is read.
            auto list = [](const int32_t* l, int32_t n) {
                return l != nullptr ? std::vector<int32_t>(l, l + n) : std::vector<int32_t>{-99};
            };
            EXPECT_EQ(a.kind(), b.kind()) << i;
            EXPECT_EQ(a.section, b.section) << i;
            // Here the indices themselves are compared, not the points they lead to, so both ways
            // must number the vertices alike.
            EXPECT_EQ(list(a.vertexList(), a.count()), list(b.vertexList(), b.count())) << i;
            EXPECT_EQ(list(a.uvList(), a.count()), list(b.uvList(), b.count())) << i;
            EXPECT_EQ(list(a.normalList(), a.count()), list(b.normalList(), b.count())) << i;
        }
        EXPECT_EQ(createdObject(0)->hardShadingAngle(), two.at(0)->hardShadingAngle());
    }
}

TEST_F(ObjModelFile, ASecondImportGetsUniqueNames) {
    const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\ng top\nf 1 2 3\n";
    ASSERT_TRUE(importText(text).ok());
    ASSERT_TRUE(importText(text).ok());
    // created holds the second import's object only; the first one is looked up in the scene
    // below.
    ASSERT_EQ(created.count(), 1);
    // The first object keeps "top", and the newcomer takes the suffix.
    EXPECT_STREQ(createdObject(0)->name(), "top.1");
    EXPECT_NE(scene.findObject("top"), nullptr);
    EXPECT_EQ(createdObject(0)->parent(), scene.rootGroup());
}

TEST_F(ObjModelFile, BackslashContinuesAnElement) {
    struct Case {
        const char* text;
        int32_t corners;
    } cases[] = {
        {"f 1 2 \\\n3 4\n", 4},
        {"f 1 2 \\\n3 \\\n4\n", 4},
        {"f 1 2 \\", 2}, // the file ends where the next line would be
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(importText(std::string("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n") + c.text).ok());
        ASSERT_EQ(created.count(), 1) << c.text;
        // The corners on both sides of each line break belong to one face: "1 2" and "3 4" give 4.
        EXPECT_EQ(createdObject(0)->mesh().polygon(0).count(), c.corners) << c.text;
    }
}

TEST_F(ObjModelFile, ReferencesOutOfRangeAreReportedAndLeftOut) {
    ASSERT_TRUE(importText("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 2 2\nf 1 2 9\n").ok());
    // The message counts from 0, so the 9 in the file is reported as 8. The face stays, with its
    // two good corners.
    EXPECT_EQ(diag, "OBJ Import: vertex reference 8 out of range !\nOBJ import done.\n");
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(createdObject(0)->mesh().polygon(0).count(), 2);

    // Only three vertices are read: 5, 6, 7 and 4 lie beyond them, 0 names no vertex as counting
    // starts at 1, and -9 goes back past the first. With no corner left there is no polygon, and
    // without a polygon no object, yet the read still succeeds.
    ASSERT_TRUE(importText("v 0 0 0\nv 1 0 0\nv 1 1 0\ng lost\nf 5 6 7\nf 0 -9 4\n").ok());
    EXPECT_EQ(created.count(), 0);
    EXPECT_EQ(scene.findObject("lost"), nullptr);
}

TEST_F(ObjModelFile, ShortAndOverlargeNumbers) {
    ASSERT_TRUE(importText("v 1e999 2\nv 1 0 0\nv 0 1 0\nvt 0.5 0.25\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3\n").ok());
    EXPECT_EQ(diag, "OBJ Import: 1 numbers out of range read as 0 !\nOBJ import done.\n");
    ASSERT_EQ(created.count(), 1);
    const PolyMesh& m = createdObject(0)->mesh();
    // 1e999 is too large for a double, so x is read as 0 and counted once in the message; the z
    // that the line lacks is 0 as well but is not reported.
    EXPECT_EQ(m.getVertex(0), Vector3(0, 2, 0));
    EXPECT_EQ(m.getUV(0), Vector3(0.5, 0.25, 0));
}

TEST_F(ObjModelFile, NormalsComputedAtTheCreaseAngleWhenTheFileHasNone) {
    // Two faces meeting at 90 degrees: above the 20-degree crease, so each keeps its own normal.
    ASSERT_TRUE(importText("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 -1\nv 1 0 -1\nf 1 2 3 4\nf 5 6 2 1\n").ok());
    ASSERT_EQ(created.count(), 1);
    ObjectP* o = createdObject(0);
    EXPECT_EQ(o->hardShadingAngle(), MappedObject::defaultHardShadingAngle());
    const PolyMesh& m = o->mesh();
    ASSERT_NE(m.polygon(0).normalList(), nullptr);
    ASSERT_NE(m.polygon(1).normalList(), nullptr);
    // Both corners are vertex 1 of the file, on the edge the faces share. Had the normals been
    // smoothed there, z and y would each be about 0.71 in size instead of 1.
    Vector3 a = m.getNormal(m.polygon(0).normalList()[0]), b = m.getNormal(m.polygon(1).normalList()[3]);
    // The size alone is checked, so either side of the face may be the front.
    EXPECT_NEAR(std::fabs(a.z), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(b.y), 1.0, 1e-9);
}

TEST_F(ObjModelFile, PivotAtTheBoxCentreWithVerticesUnmoved) {
    ASSERT_TRUE(importText("v 2 0 0\nv 4 0 0\nv 4 6 0\nv 2 6 8\nf 1 2 3 4\n").ok());
    ASSERT_EQ(created.count(), 1);
    ObjectP* o = createdObject(0);
    // The box runs from 2 to 4, 0 to 6 and 0 to 8, so its centre is (3, 3, 4).
    Vector3 pivot = o->transform().origin();
    EXPECT_NEAR(pivot.x, 3, 1e-9);
    EXPECT_NEAR(pivot.y, 3, 1e-9);
    EXPECT_NEAR(pivot.z, 4, 1e-9);
    // The test looks at the world position, not the stored one: with the pivot at the centre, the
    // world matrix must still put the last vertex where the file has it, at (2, 6, 8).
    Vector3 world = Matrix4::transformPoint(o->worldMatrix(), o->mesh().getVertex(3));
    EXPECT_NEAR(world.x, 2, 1e-9);
    EXPECT_NEAR(world.y, 6, 1e-9);
    EXPECT_NEAR(world.z, 8, 1e-9);
}

TEST_F(ObjModelFile, ManySmallGroups) {
    // Every group copies only its own polygons: thousands of groups over a large vertex list stay quick.
    std::string text;
    const int32_t groups = 2000;
    // Group g uses vertices 3g + 1 to 3g + 3, which no other group shares. The last, g = 1999,
    // uses 5998 to 6000, the end of the list.
    for (int32_t i = 0; i < 3 * groups; ++i) text += "v " + std::to_string(i) + " 0 " + std::to_string(i % 7) + "\n";
    for (int32_t g = 0; g < groups; ++g)
        text += "g part" + std::to_string(g) + "\nf " + std::to_string(3 * g + 1) + " " + std::to_string(3 * g + 2) +
                " " + std::to_string(3 * g + 3) + "\n";
    ASSERT_TRUE(importText(text).ok());
    ASSERT_EQ(created.count(), groups);
    EXPECT_EQ(createdObject(groups - 1)->mesh().vertexCount(), 3);
    EXPECT_STREQ(createdObject(groups - 1)->name(), "part1999");
}

TEST_F(ObjModelFile, FilesThatCannotBeReadAreRefused) {
    // Refused, unlike an empty file, which RealFiles reads with success and no objects.
    EXPECT_FALSE(importFile(dir.path("missing.obj")).ok());
    EXPECT_FALSE(importFile(dir.path("")).ok()); // a folder
    EXPECT_EQ(created.count(), 0);
}

TEST_F(ObjModelFile, WriteThenReadGivesTheSameGeometry) {
    ObjectP* logo = objectP("Logo");
    addCubeCorners(logo->mesh());
    addCubeFaces(logo->mesh(), {1});
    std::string path = dir.path("round.obj");
    ASSERT_EQ(exportObjects({logo}, path), 0);
    ASSERT_TRUE(importFile(path).ok());
    ASSERT_EQ(created.count(), 1);
    ObjectP* back = createdObject(0);
    // The whole group name becomes the object's name, including the suffix the writer made from
    // section 1.
    EXPECT_STREQ(back->name(), "Logo-Section_2");
    ASSERT_EQ(back->mesh().polygonCount(), logo->mesh().polygonCount());
    // The reader numbers vertices by first use, so the faces are compared through polygonText, by
    // coordinates.
    for (int32_t i = 0; i < logo->mesh().polygonCount(); ++i)
        EXPECT_EQ(polygonText(back->mesh(), i), polygonText(logo->mesh(), i));
    // The import keeps only what its faces use, in the order of first use: from then on a write-read-write cycle
    // gives the same vertex, normal and element lines.
    std::string again = dir.path("again.obj"), third = dir.path("third.obj");
    // The comparison starts with the second file: the first lists the cube's corners as 0, 1, 2,
    // 3, while its first face uses them as 0, 2, 3, 1, so the vertex lines change order once.
    ASSERT_EQ(exportObjects({back}, again), 0);
    ASSERT_TRUE(importFile(again).ok());
    ASSERT_EQ(created.count(), 1);
    ASSERT_EQ(exportObjects({createdObject(0)}, third), 0);
    // "v" without a blank covers the vt and vn lines too. The g lines are not compared, as the
    // last import finds its name already held and gets another.
    EXPECT_EQ(linesStartingWith(fileText(third), "v"), linesStartingWith(fileText(again), "v"));
    EXPECT_EQ(linesStartingWith(fileText(third), "f "), linesStartingWith(fileText(again), "f "));
}

TEST_F(ObjModelFile, RealFiles) {
    struct Case {
        // The vertex and polygon numbers are sums over the file's objects; -1 leaves the vertices
        // unchecked.
        const char* file;
        int32_t objects, vertices, polygons;
        const char* firstName;
    } cases[] = {
        {"obj/WusonOBJ.obj", 1, 2117, 3732, "default"},
        {"obj/regr01.obj", 55, -1, 2710, "Base"}, // 111 group lines naming 55 groups
        {"obj/concave_polygon.obj", 1, 64, 1, "default"},
        {"obj/testmixed.obj", 1, 8, 18, "OBJ default"}, // faces and points
        {"obj/testpoints.obj", 1, 8, 6, "OBJ default"},
        {"obj/testline.obj", 1, 8, 6, "OBJ default"},
        {"obj/box.obj", 1, 8, 6, "OBJ default"},
        {"obj/box_longline.obj", 1, 8, 6, "OBJ default"}, // one face of over 1000 characters
        {"obj/box_without_lineending.obj", 1, 8, 6, "OBJ default"},
        {"obj/multiple_spaces.obj", 1, 3, 1, "OBJ default"},
        {"obj/number_formats.obj", 1, 3, 1, "OBJ default"},
        {"obj/invalid/empty.obj", 0, 0, 0, nullptr},
        {"obj/invalid/malformed2.obj", 1, 8, 5, "OBJ default"}, // an "f" without corners is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A scene for each file: many of them give the name "OBJ default", which would get a
        // suffix if an earlier file's object held it.
        SceneX local;
        PtrArrayOf<ObjectP> out;
        DiagnosticsCapture capture;
        ASSERT_TRUE(read_obj(modelData(c.file).c_str(), local.rootGroup(), out).ok());
        ASSERT_EQ(out.count(), c.objects);
        int64_t vertices = 0, polygons = 0;
        for (int32_t i = 0; i < out.count(); ++i) {
            vertices += out.at(i)->mesh().vertexCount();
            polygons += out.at(i)->mesh().polygonCount();
        }
        if (c.vertices >= 0) {
            EXPECT_EQ(vertices, c.vertices);
        }
        EXPECT_EQ(polygons, c.polygons);
        // The empty file makes no object, and its null name keeps at(0) from being called on an
        // empty list.
        if (c.firstName) {
            EXPECT_STREQ(out.at(0)->name(), c.firstName);
        }
    }
}

TEST_F(ObjModelFile, MalformedFileReportsEachBadReference) {
    ASSERT_TRUE(importFile(modelData("obj/invalid/malformed.obj")).ok());
    // One message for each bad reference, counted from 0 as above, so a 12 in a file is reported
    // as 11. The import goes on past them and still ends in success.
    EXPECT_EQ(diag, "OBJ Import: vertex reference 11 out of range !\n"
                    "OBJ Import: vertex reference 8 out of range !\n"
                    "OBJ import done.\n");
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(createdObject(0)->mesh().polygonCount(), 6);
}

} // namespace
} // namespace qx
