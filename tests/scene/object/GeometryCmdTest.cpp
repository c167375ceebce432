/*
 * Checks the text form of a mesh block in both directions: a PolyMesh goes through GeometryCmd
 * into an in-memory stream, and text goes through the stream's command loop back into a mesh. The
 * two helpers at the top build a fresh block and stream for a call, so what carries over between a
 * write and a read is the text and the mesh. Each stream is popped once before it is used. An
 * answer of 0 means success for writing and for reading, while damage that does not stop the
 * reading shows up only in the stream's problem text.
 */
#include "scene/object/GeometryCmd.h"

#include "scene/io/Serializable.h"
#include "scene/mesh/PolyMesh.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

// The check is an EXPECT because gtest's ASSERT macros return without a value and so cannot stand
// in a function that returns a string. After a failed write the caller still gets whatever text
// the stream holds.
std::string writeBlock(MeshSink& mesh) {
    GeometryCmd block(&mesh);
    test::MemorySceneStream out(nullptr);
    out.pop();
    EXPECT_EQ(block.writeObject(out), 0);
    return out.out;
}

// Reads text that starts after "begin GeometryCmd"; the loop's answer, and the stream's reader message into
// message when one is given.
int32_t readBlock(MeshSink& mesh, const std::string& text, std::string* message = nullptr) {
    // The block works on the caller's mesh, so the elements read can be inspected there after the
    // block and the stream are gone, even when the loop answers non-zero.
    GeometryCmd block(&mesh);
    test::MemorySceneStream in(nullptr, text);
    in.pop();
    const int32_t r = in.runCommandLoop(block);
    if (message != nullptr) *message = in.readerMessage();
    return r;
}

// Cuts the "begin GeometryCmd" line, which the command loop must not see again. In text without a
// newline, find gives npos, npos + 1 wraps to 0, and the whole text comes back.
std::string afterBegin(const std::string& text) {
    return text.substr(text.find('\n') + 1);
}

// A grid of vertices, texture vertices and normals with distinct values, and no polygons.
void fillElements(PolyMesh& mesh, int32_t n) {
    // Element 7, for example, gets vertex (7, -3.5, 1.25), texture vertex (0.7, 0.65, 0) and
    // normal (0, 0, 1). Normals alternate between two values only, so they tell odd indices from
    // even ones and no more.
    for (int32_t i = 0; i < n; ++i) {
        mesh.addVertex(Vector3(i, -0.5 * i, 1.25));
        mesh.addUV(Vector3(0.1 * i, 1 - 0.05 * i, 0));
        mesh.addNormal(Vector3(0, 0, i % 2 ? 1 : -1));
    }
}

// Vertices 7, 3 and 9 are written in the order the corners name them and become 0, 1 and 2; the
// seven unused ones are left out. The three normals have odd indices and so equal values, yet
// three lines are expected: elements are numbered by index and not merged by value.
TEST(GeometryCmd, RenumbersByFirstUse) {
    PolyMesh mesh;
    fillElements(mesh, 10);
    const int32_t v[3] = {7, 3, 9};
    mesh.addPolygon(kPolygonFace, 2, 3, v, 0, nullptr, 3, v);
    EXPECT_EQ(writeBlock(mesh), "begin GeometryCmd\n\n"
                                " v 7.000000 -3.500000 1.250000\n\n"
                                " v 3.000000 -1.500000 1.250000\n\n"
                                " v 9.000000 -4.500000 1.250000\n\n"
                                " vn 0.000000 0.000000 1.000000\n\n"
                                " vn 0.000000 0.000000 1.000000\n\n"
                                " vn 0.000000 0.000000 1.000000\n\n"
                                " # 3 vertices  0 texture vertices  3 normals\n\n"
                                " f3 2 0//0 1//1 2//2\n\n"
                                " # 1 elements\n\n"
                                "end GeometryCmd\n\n");
}

// Faces of 3 or 4 corners, lines of 2 to 4 and single points have the size in the keyword. Other
// sizes take the "n" form, where the corner count comes before the section, so a face of 5 corners
// in section -1 starts "fn 5 -1". A face of no corners is legal too.
TEST(GeometryCmd, KeywordsStateKindAndSize) {
    struct Case {
        int32_t kind, corners;
        const char* line;
    } cases[] = {
        {kPolygonFace, 3, " f3 -1 0// 1// 2//"},
        {kPolygonFace, 4, " f4 -1 0// 1// 2// 3//"},
        {kPolygonFace, 5, " fn 5 -1 0// 1// 2// 3// 4//"},
        {kPolygonFace, 0, " fn 0 -1"},
        {kPolygonLine, 2, " l2 -1 0// 1//"},
        {kPolygonLine, 3, " l3 -1 0// 1// 2//"},
        {kPolygonLine, 4, " l4 -1 0// 1// 2// 3//"},
        {kPolygonLine, 5, " ln 5 -1 0// 1// 2// 3// 4//"},
        {kPolygonPoint, 1, " p -1 0//"},
        {kPolygonPoint, 3, " pn 3 -1 0// 1// 2//"},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        PolyMesh mesh;
        fillElements(mesh, 5);
        const int32_t v[5] = {0, 1, 2, 3, 4};
        mesh.addPolygon(c.kind, -1, c.corners, v, 0, nullptr, 0, nullptr);
        std::string text = writeBlock(mesh);
        // The added newline ties the match to the end of the line, so a polygon written with extra
        // corners would not pass.
        EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << text;

        PolyMesh back;
        ASSERT_EQ(readBlock(back, afterBegin(text)), 0) << c.line;
        ASSERT_EQ(back.polygonCount(), 1);
        EXPECT_EQ(back.polygon(0).kind(), c.kind);
        EXPECT_EQ(back.polygon(0).count(), c.corners);
    });
}

// The first text already numbers its elements by first use, so writing the mesh read from it
// renumbers nothing and must give the same bytes.
TEST(GeometryCmd, WriteReadWriteIsByteIdentical) {
    struct Case {
        bool textures, normals;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    qx::test::eachCase(cases, [&](const Case& c) {
        PolyMesh mesh;
        fillElements(mesh, 8);
        const int32_t quad[4] = {5, 1, 6, 2}, tri[3] = {2, 7, 5}, seg[2] = {0, 4};
        // A count of 0 means the polygon has no such list, even though a pointer is passed along;
        // the null checks after reading rely on this.
        mesh.addPolygon(kPolygonFace, 0, 4, quad, c.textures ? 4 : 0, quad, c.normals ? 4 : 0, quad);
        mesh.addPolygon(kPolygonFace, 5, 3, tri, c.textures ? 3 : 0, tri, c.normals ? 3 : 0, tri);
        mesh.addPolygon(kPolygonLine, -1, 2, seg, 0, nullptr, 0, nullptr);

        std::string first = writeBlock(mesh);
        PolyMesh back;
        ASSERT_EQ(readBlock(back, afterBegin(first)), 0) << first;
        EXPECT_EQ(writeBlock(back), first);
        // The faces name texture vertices 5, 1, 6, 2 and then 2, 7, 5, which makes five distinct
        // ones. Number 5 is met first, so it comes back as number 0.
        ASSERT_EQ(back.uvCount(), c.textures ? 5 : 0);
        // Reading gives back the texture vertices that were written, to the six decimals of the text.
        if (c.textures) {
            EXPECT_NEAR(back.getUV(0).x, mesh.getUV(5).x, 1e-6);
            EXPECT_NEAR(back.getUV(0).y, mesh.getUV(5).y, 1e-6);
        }
        EXPECT_EQ(back.polygon(0).uvList() != nullptr, c.textures);
        EXPECT_EQ(back.polygon(0).normalList() != nullptr, c.normals);
    });
}

// The corners, written as i//i, take 12780 characters even without the spaces between them. The
// count, the last corner and the second text together show that no corner is lost or split where
// the line is broken.
TEST(GeometryCmd, LongPolygonContinuesOnNextLine) {
    PolyMesh mesh;
    std::vector<int32_t> v;
    for (int32_t i = 0; i < 1500; ++i) v.push_back(mesh.addVertex(Vector3(i, i % 7, 0)));
    mesh.addPolygon(kPolygonFace, 1, 1500, v.data(), 0, nullptr, 1500, v.data());
    // The normals are added after the polygon that names them: a mesh takes indices whose elements
    // do not exist yet, and they need to be there only by the time it is written.
    for (int32_t i = 0; i < 1500; ++i) mesh.addNormal(Vector3(0, 0, 1));
    std::string first = writeBlock(mesh);
    PolyMesh back;
    ASSERT_EQ(readBlock(back, afterBegin(first)), 0);
    ASSERT_EQ(back.polygonCount(), 1);
    EXPECT_EQ(back.polygon(0).count(), 1500);
    EXPECT_EQ(back.polygon(0).vertexList()[1499], 1499);
    EXPECT_EQ(writeBlock(back), first);
}

// The second number of the line becomes x and one minus the first becomes y, so 0.25 0.5 reads as
// (0.5, 0.75). These values are exact in binary, which allows the exact comparison. A block
// without polygons is accepted.
TEST(GeometryCmd, StoredTextureVerticesAreExchangedAndFlipped) {
    PolyMesh mesh;
    ASSERT_EQ(readBlock(mesh, "vt 0.25 0.5 0\nend GeometryCmd\n"), 0);
    ASSERT_EQ(mesh.uvCount(), 1);
    EXPECT_EQ(mesh.getUV(0), Vector3(0.5, 0.75, 0));
}

// A corner needs both slashes to parse; an absent texture or normal index gives -1. Parsing does
// not judge the range: "-2//" succeeds here, and it is the polygon reader that refuses a negative
// vertex.
TEST(GeometryCmd, CornerShapes) {
    struct Case {
        const char* token;
        int32_t result, v, t, n;
    } cases[] = {
        {"12//", 0, 12, -1, -1}, {"12/4/x", 0, 12, 4, -1}, {"12/4/", 0, 12, 4, -1},  {"1/2/3", 0, 1, 2, 3},
        {"3//5", 0, 3, -1, 5},   {"12", -1, 12, -1, -1},   {"12/4", -1, 12, -1, -1}, {"-2//", 0, -2, -1, -1},
    };
    for (const Case& c : cases) {
        int32_t v, t, n;
        EXPECT_EQ(GeometryCmd::parseCorner(c.token, v, t, n), c.result) << c.token;
        // The indices listed for refused corners are not compared, so the test promises nothing
        // about the outputs after a failure.
        if (c.result != 0) continue;
        EXPECT_EQ(v, c.v) << c.token;
        EXPECT_EQ(t, c.t) << c.token;
        EXPECT_EQ(n, c.n) << c.token;
    }
}

// Corners of plain digits take a shorter way than the rest; both must reach the mesh as the same indices, an index
// of more digits than an int32 holds without care among them, and a plain corner is never noted as damage.
TEST(GeometryCmd, CornersReachTheMeshAsTheirIndices) {
    // Leading zeros do not make a number octal, so "08" is 8. A plus sign is taken before a vertex
    // or texture index, but "+7" in the normal's place counts as no normal.
    const struct {
        const char* corner;
        int32_t v, t, n;
    } cases[] = {
        {"11//", 11, -1, -1},       {"3/7/", 3, 7, -1},   {"3//7", 3, -1, 7},           {"10/0/9", 10, 0, 9},
        {"007/08/009", 7, 8, 9},    {"+5/+6/+7", 5, 6, -1}, {"0000000001//", 1, -1, -1}, {"2/000000000011/", 2, 11, -1},
        {"1//0000000000012", 1, -1, 12},
    };
    qx::test::eachCase(cases, [&](const auto& c) {
        PolyMesh mesh;
        // Thirteen elements make 12 the highest valid index, which the last case uses. They are in
        // the mesh before the block is read, and the indices in the text count from the mesh's
        // first element.
        fillElements(mesh, 13);
        GeometryCmd block(&mesh);
        test::MemorySceneStream in(nullptr, std::string("p 0 ") + c.corner + "\nend GeometryCmd\n");
        in.pop();
        ASSERT_EQ(in.runCommandLoop(block), 0) << c.corner;
        EXPECT_EQ(std::string(in.problem()), "") << c.corner;
        ASSERT_EQ(mesh.polygonCount(), 1) << c.corner;
        const auto& p = mesh.polygon(0);
        ASSERT_EQ(p.count(), 1) << c.corner;
        EXPECT_EQ(p.vertexList()[0], c.v) << c.corner;
        // A polygon without texture vertices has a null list, reported here as -1 so that it stays
        // distinct from a real index 0, as in "10/0/9".
        EXPECT_EQ(p.uvList() != nullptr ? p.uvList()[0] : -1, c.t) << c.corner;
        EXPECT_EQ(p.normalList() != nullptr ? p.normalList()[0] : -1, c.n) << c.corner;
    });
}

// A corner with bytes no index of it uses is read as the module always read it, and the stream notes the damage at
// the first such byte: a render must not draw a face from an index the file never held.
TEST(GeometryCmd, CornersWithBytesNoIndexUsesAreNotedAsDamage) {
    // Two texture vertices and two normals make indices 0 and 1 valid, so an intact corner of the
    // table cannot fail on its range.
    const char* head = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0 0\nvt 1 0 0\nvn 0 0 1\nvn 1 0 0\n";
    const struct {
        const char* corner;
        bool damaged;
    } cases[] = {
        {"1//", false},  {"1/1/", false}, {"1/1/1", false}, {"1//1", false}, {"+1//", false},
        {"1{//", true},  {"1/1{/", true}, {"1/1/1{", true}, {"1//x", true},  {"/1/", true},
        {"1x0//", true}, {"1//1\xd5", true},
    };
    qx::test::eachCase(cases, [&](const auto& c) {
        PolyMesh mesh;
        GeometryCmd block(&mesh);
        test::MemorySceneStream in(nullptr, std::string(head) + "f3 0 0// " + c.corner + " 2//\nend GeometryCmd\n");
        in.pop();
        // Damage does not fail the command: the loop answers 0 and the face is still added, so a
        // caller has to look at problem() to learn of it.
        EXPECT_EQ(in.runCommandLoop(block), 0) << c.corner;
        EXPECT_EQ(mesh.polygonCount(), 1) << c.corner;
        const std::string problem = in.problem();
        if (!c.damaged) {
            EXPECT_EQ(problem, "") << c.corner;
        } else {
            // The note quotes the whole corner and not just the part that holds the odd byte.
            EXPECT_NE(problem.find(std::string("<<") + c.corner + ">> is not a number"), std::string::npos)
                << c.corner << ": " << problem;
        }
    });
}

// The opening lines give three vertices, one normal and one good face. A bad polygon after them
// must add nothing itself and must not undo them, so the counts stay at 3 and 1.
TEST(GeometryCmd, BadPolygonFailsAndKeepsWhatCameBefore) {
    const char* head = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf3 0 0// 1// 2//\n";
    struct Case {
        const char* line;
    } cases[] = {
        {"f3 0 0// 1// 3//\n"},   // vertex index past the vertices read
        {"f3 0 0//1 1//1 2//\n"}, // normal index past the normals read
        {"f3 0 0/0/ 1// 2//\n"},  // texture index with no texture vertices
        {"f3 0 -1// 1// 2//\n"},  // negative vertex index
        {"f3 0 0 1// 2//\n"},     // corner without a slash
        {"f3 0 0/1 1// 2//\n"},   // texture index not closed
        {"fn x 0 0// 1// 2//\n"}, // count that is no number
        {"f3 0 0// 1//\n"},       // input ends inside the polygon
    };
    for (const Case& c : cases) {
        PolyMesh mesh;
        // The end line follows each case, so in the last one the word "end" stands where the third
        // corner is due.
        std::string text = std::string(head) + c.line + "end GeometryCmd\n";
        std::string why;
        EXPECT_NE(readBlock(mesh, text, &why), 0) << c.line;
        EXPECT_EQ(mesh.vertexCount(), 3) << c.line;
        EXPECT_EQ(mesh.polygonCount(), 1) << c.line;
        EXPECT_NE(why.find("for class <<GeometryCmd>>"), std::string::npos) << c.line;
    }
}

TEST(GeometryCmd, MeshNamingElementsItLacksIsNotWritten) {
    // Written, such a block would read back as a different mesh or not at all.
    PolyMesh mesh;
    fillElements(mesh, 3);
    const int32_t v[3] = {0, 1, 5};
    // The mesh accepts index 5 with only three vertices present, so it falls to the writer to
    // refuse it.
    mesh.addPolygon(kPolygonFace, 0, 3, v, 0, nullptr, 0, nullptr);
    // The block is written by hand here because writeBlock expects success.
    GeometryCmd block(&mesh);
    test::MemorySceneStream out(nullptr);
    out.pop();
    EXPECT_NE(block.writeObject(out), 0);
}

TEST(GeometryCmd, CountedFormsReadCountBeforeSection) {
    PolyMesh mesh;
    // "pn 2 on" is two corners in section 1, as the word "on" reads as 1. "ln 0 3" is no corners
    // in section 3; taken the other way round, it would look for three corners and run into the
    // end line.
    ASSERT_EQ(readBlock(mesh, "v 0 0 0\nv 1 0 0\npn 2 on 0// 1//\nln 0 3\nend GeometryCmd\n"), 0);
    ASSERT_EQ(mesh.polygonCount(), 2);
    EXPECT_EQ(mesh.polygon(0).kind(), kPolygonPoint);
    EXPECT_EQ(mesh.polygon(0).section, 1);
    EXPECT_EQ(mesh.polygon(0).count(), 2);
    EXPECT_EQ(mesh.polygon(1).kind(), kPolygonLine);
    EXPECT_EQ(mesh.polygon(1).section, 3);
    EXPECT_EQ(mesh.polygon(1).count(), 0);
}

} // namespace
} // namespace qx
