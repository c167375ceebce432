/*
 * Tests the OBJ parser on text in memory and on files, in its strict and its lenient mode. A
 * strict read, which the default options give, ends at a bad record with a message that names the
 * line, while a lenient one carries on and reports some of what it passed over through the
 * diagnostics. Two tests measure the reader against another route: its numbers against
 * parseDouble, bit for bit, and a file read in pieces against one parse of the whole text. The
 * group callback in the options turns group names into the section numbers stored with the
 * polygons.
 */
#include "scene/mesh/ObjReader.h"

#include "scene/core/Diagnostics.h"
#include "scene/core/NumberText.h"
#include "scene/mesh/PolyMesh.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace qx {
namespace {

ReadError parse(PolyMesh& mesh, const std::string& text, const ObjReadOptions& options = {}) {
    return parseObj(mesh, text, options);
}

ObjReadOptions lenient() {
    ObjReadOptions options;
    options.strictness = ObjStrictness::kLenient;
    return options;
}

// Copies the corners into a vector, so that a test compares length and content at once. The index
// must be that of an existing polygon.
std::vector<int32_t> vertexList(const PolyMesh& mesh, int32_t i) {
    const PolyMesh::Polygon& p = mesh.polygon(i);
    return std::vector<int32_t>(p.vertexList(), p.vertexList() + p.count());
}

TEST(ObjReader, ReadsPositionsAndFaceRecords) {
    PolyMesh mesh;
    // Negative references count back from the newest vertex: with four vertices read, -4 is index
    // 0, -2 is index 2 and -1 is index 3. The fourth vertex line ends in CR LF among plain line
    // feeds.
    ASSERT_TRUE(parse(mesh, "# two faces\n"
                            "v 0 0 1\nv 10 0 2\nv 10 10 3\nv 0 10 4\r\n"
                            "vt 0 0\nvt 1 0\nvt 1 1\n"
                            "vn 0 0 1\n"
                            "g part\nusemtl gold\n"
                            "f 1/1/1 2/2/1 3/3/1\n"
                            "f -4 -2 -1\n"
                            "l 1 2\n"
                            "p 4\n")
                    .ok());
    EXPECT_EQ(mesh.vertexCount(), 4);
    EXPECT_EQ(mesh.uvCount(), 3);
    EXPECT_EQ(mesh.normalCount(), 1);
    EXPECT_EQ(mesh.getVertex(3), Vector3(0, 10, 4));
    ASSERT_EQ(mesh.polygonCount(), 4);
    EXPECT_EQ(vertexList(mesh, 0), std::vector<int32_t>({0, 1, 2}));
    EXPECT_NE(mesh.polygon(0).uvList(), nullptr);
    EXPECT_EQ(vertexList(mesh, 1), std::vector<int32_t>({0, 2, 3}));
    // A record without UV references gives a null list, not a list of zeros.
    EXPECT_EQ(mesh.polygon(1).uvList(), nullptr);
    EXPECT_EQ(mesh.polygon(2).kind(), kPolygonLine);
    EXPECT_EQ(mesh.polygon(3).kind(), kPolygonPoint);
}

TEST(ObjReader, StrictReadRefusesBadRecordsWithTheirLine) {
    // Blank lines and all forms of line break count towards the line number in the message. The
    // message quotes the whole corner, so 1/1 is named in full although its vertex part is good
    // and only the texture vertex is missing.
    struct Case {
        const char* text;
        const char* reason; // "" when the text reads
    } cases[] = {
        {"v 0 0 0\nf 1 2 1\n", "OBJ line 2: a vertex reference to nothing read \"2\"."}, // vertex 2 does not exist yet
        {"v 0 0 0\nf 0 1 1\n", "OBJ line 2: a vertex reference to nothing read \"0\"."}, // OBJ counts from 1
        {"v 0 0 0\n\nf -2 1 1\n", "OBJ line 3: a vertex reference to nothing read \"-2\"."}, // before the first
        {"v 0 0 0\r\nf 1/1 1 1\n", "OBJ line 2: a texture vertex reference to nothing read \"1/1\"."},
        {"v 0 0 0\rf 1//9 1 1\n", "OBJ line 2: a normal reference to nothing read \"1//9\"."},
        {"v 0 0 0\nvn 0 0 1\nf 1//1/1 1 1\n", "OBJ line 3: a normal reference to nothing read \"1//1/1\"."},
        {"v 0 0 0\nf 1x 1 1\n", "OBJ line 2: a vertex reference to nothing read \"1x\"."}, // not a number
        {"v 0 0 0\nf 99999999999 1 1\n", "OBJ line 2: a vertex reference to nothing read \"99999999999\"."},
        {"v 0 zero 0\n", "OBJ line 1: a bad number \"zero\"."},
        {"v 1 2\n", "OBJ line 1: too few numbers in the record \"v\"."},
        {"vt 1\n", "OBJ line 1: too few numbers in the record \"vt\"."},
        // Numbers without a finite value must not reach the mesh.
        {"v 1e400 0 0\n", "OBJ line 1: a bad number \"1e400\"."},
        {"v 0 -1e400 0\n", "OBJ line 1: a bad number \"-1e400\"."},
        {"v nan 0 0\n", "OBJ line 1: a bad number \"nan\"."},
        {"vt 0 inf\n", "OBJ line 1: a bad number \"inf\"."},
        {"vn 0 0 -INF\n", "OBJ line 1: a bad number \"-INF\"."},
        {"vn NaN 0 1\n", "OBJ line 1: a bad number \"NaN\"."},
        {"v 1e308 -1e308 1e-400\n", ""}, // the largest finite numbers, and one too small that reads as 0
        {"v 1 2 3 # a comment\nf 1 1 1 # another\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // A new mesh for each case keeps the vertices of earlier cases from making a bad reference
        // good.
        PolyMesh mesh;
        const ReadError e = parse(mesh, c.text);
        // An empty reason stands for a text that must read, so its first character selects the
        // expected code.
        EXPECT_EQ(e.code(), c.reason[0] ? ReadCode::kDamaged : ReadCode::kOk) << c.text;
        EXPECT_STREQ(e.text(), c.reason) << c.text;
    }
}

TEST(ObjReader, EveryLineBreakEndsALine) {
    // Files of old systems end their lines with a carriage return alone: each is a line of its own, not one long one.
    for (const char* text : {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3",
                             "v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\r"}) {
        for (const ObjReadOptions& options : {ObjReadOptions{}, lenient()}) {
            PolyMesh mesh;
            ASSERT_TRUE(parse(mesh, text, options).ok()) << text;
            EXPECT_EQ(mesh.vertexCount(), 3) << text;
            ASSERT_EQ(mesh.polygonCount(), 1) << text;
            EXPECT_EQ(vertexList(mesh, 0), std::vector<int32_t>({0, 1, 2})) << text;
        }
    }
}

// The same text read both ways: the strict read stops at what the lenient one reads past.
TEST(ObjReader, LenientReadTakesWhatTheStrictOneRefuses) {
    struct Case {
        const char* text;
        // True means only that the strict read reports no error, not that both reads give the same
        // faces: the "fo" record is passed over without one.
        bool strictReads;
        // A reference out of range costs the face only that corner: "f 1 2 3 9" keeps 0, 1, 2. A
        // vertex with an unreadable or overflowing number is still added, so reference 4 keeps
        // pointing at index 3.
        std::vector<std::vector<int32_t>> lenientFaces; // vertex lists
        // The message gives the reference counted from zero, so the 9 in the text appears as 8.
        const char* lenientDiagnostics;
    } cases[] = {
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3 9\n",
         false,
         {{0, 1, 2}},
         "OBJ Import: vertex reference 8 out of range !\n"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nfo 1 2 3\n", true, {{0, 1, 2}}, ""}, // an old name of "f", skipped when strict
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 \\\n 3\n", false, {{0, 1, 2}}, ""}, // continued on the next line
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1e999 1 1\nf 1 2 4\n",
         false,
         {{0, 1, 3}},
         "OBJ Import: 1 numbers out of range read as 0 !\n"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2x 1\nf 1 2 4\n", false, {{0, 1, 3}}, ""},
    };
    for (const Case& c : cases) {
        PolyMesh strict;
        EXPECT_EQ(parse(strict, c.text).ok(), c.strictReads) << c.text;
        PolyMesh mesh;
        // The capture starts after the strict read, so the text compared below comes from the
        // lenient read alone.
        DiagnosticsCapture capture;
        ASSERT_TRUE(parse(mesh, c.text, lenient()).ok()) << c.text;
        EXPECT_EQ(capture.text(), c.lenientDiagnostics) << c.text;
        ASSERT_EQ(static_cast<size_t>(mesh.polygonCount()), c.lenientFaces.size()) << c.text;
        for (size_t i = 0; i < c.lenientFaces.size(); ++i)
            EXPECT_EQ(vertexList(mesh, static_cast<int32_t>(i)), c.lenientFaces[i]) << c.text;
    }
    // "v 2x 1" reads as 2 1 0 when lenient.
    PolyMesh mesh;
    // The digits before the x are kept and the missing third number becomes 0, so the record still
    // yields a vertex.
    ASSERT_TRUE(parse(mesh, "v 2x 1\n", lenient()).ok());
    EXPECT_EQ(mesh.getVertex(0), Vector3(2, 1, 0));
}

// Every number of a record reads as the general number parser reads its field, bit for bit (the sign of a zero
// included), whether the reader takes it by its short way or not: plain decimals of every length around a double's
// exact digits, signs, exponents and the forms the short way leaves alone.
TEST(ObjReader, NumbersReadAsTheNumberParserReadsThem) {
    // A double holds every integer up to 2^53, about 9.007e15, exactly. Any fifteen digits stay
    // below that and sixteen may pass it, so the list has numbers on both sides of this border.
    // The "1,5" checks a field whose comma is not a decimal point in OBJ.
    std::vector<std::string> fields = {"0",     "-0",         "+0",          "-0.000000",        "0.1",
                                       "0.3",   "2.675",      "-1.5",        "+2.25",            "007.50",
                                       "1.",    ".5",         "-.5",         "1e5",              "2.5E-3",
                                       "123456789012345",     "1234567890123456",                "12345678901234567",
                                       "0.123456789012345",   "-9.87654321098765", "0.1234567890123456",
                                       "99999999999999.9",    "999999999999999.9", "4.35",         "1,5"};
    // The fixed seed makes a failing field turn up again on the next run.
    std::mt19937 random(87);
    for (int k = 0; k < 2000; ++k) {
        // Decimals as programs write them: a few to seventeen digits, cut anywhere by the point.
        std::uniform_int_distribution<int> length(1, 17);
        const int digits = length(random);
        std::string text;
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
        // The point may fall before any digit or after the last one, and in the latter case none
        // is inserted: 123 can become .123 or 1.23, or stay 123.
        const size_t point = random() % (text.size() + 1);
        if (point < text.size()) text.insert(point, ".");
        if (random() % 3 == 0) text.insert(0, "-");
        fields.push_back(text);
    }
    // Comparing bytes tells -0 from 0, which the == operator would call equal.
    auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    test::eachCase(fields, [&](const std::string& field) {
        double want = 0;
        // The return value is the number of characters the parser took, needed below to tell
        // whether the number fills the field.
        const size_t used = parseDouble(field.data(), field.size(), want);
        PolyMesh lenientMesh;
        // The field stands first and last in the vertex record, so it is once followed by a space
        // and once by the line end. The 1 between them is a neighbour that must not be drawn into
        // it.
        ASSERT_TRUE(parse(lenientMesh, "v " + field + " 1 " + field + "\nvt " + field + " 0\n", lenient()).ok());
        ASSERT_EQ(lenientMesh.vertexCount(), 1);
        EXPECT_TRUE(sameBits(lenientMesh.getVertex(0).x, want)) << field << " " << lenientMesh.getVertex(0).x;
        EXPECT_TRUE(sameBits(lenientMesh.getVertex(0).z, want)) << field;
        EXPECT_TRUE(sameBits(lenientMesh.getUV(0).x, want)) << field;
        // The strict read takes only a number that fills its field.
        PolyMesh strictMesh;
        // Both conditions are needed: a number with something after it is refused, and so is one
        // like 1e400 that fills its field but has no finite value.
        const bool whole = used == field.size() && std::isfinite(want);
        ASSERT_EQ(parse(strictMesh, "vn 0 " + field + " 1\n").ok(), whole) << field;
        if (whole) {
            EXPECT_TRUE(sameBits(strictMesh.getNormal(0).y, want)) << field;
        }
    });
}

// References of any length read as the general integer parser reads them: long ones are clamped, not wrapped round
// onto an element that exists.
TEST(ObjReader, LongReferencesAreClampedNotWrapped) {
    struct Case {
        const char* face;
        // Corners out of range are dropped, so a list of two means that the long reference was
        // refused. Leading zeros do not count as length: 0000000003 is still vertex 3, and
        // -00000000001 is the last vertex.
        std::vector<int32_t> vertices;
    } cases[] = {
        {"f 1 000000002 0000000003\n", {0, 1, 2}},
        {"f 1 2 4294967299\n", {0, 1}},       // 2^32 + 3 would wrap onto vertex 3
        {"f 1 2 99999999999999999999\n", {0, 1}},
        {"f 1 2 -4294967295\n", {0, 1}},      // -(2^32 - 1) would wrap onto the last vertex
        {"f 0000000001 -00000000001 2\n", {0, 2, 1}},
    };
    test::eachCase(cases, [&](const Case& c) {
        PolyMesh mesh;
        // Takes up the messages about references out of range, which this test does not compare.
        DiagnosticsCapture quiet;
        ASSERT_TRUE(parse(mesh, std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\n") + c.face, lenient()).ok());
        ASSERT_EQ(mesh.polygonCount(), 1);
        EXPECT_EQ(vertexList(mesh, 0), c.vertices);
    });
}

TEST(ObjReader, GroupsNameTheSectionsOfWhatFollows) {
    std::vector<std::string> names;
    ObjReadOptions options = lenient();
    // Elements before the first group line get this starting section.
    options.section = 0;
    // The callback's result becomes the section of the elements that follow. Here it is the number
    // of names so far, so the first group is 1 and the second 2. The name is copied because a
    // string_view owns no characters.
    options.group = [&names](std::string_view name) {
        names.emplace_back(name);
        return static_cast<int32_t>(names.size());
    };
    PolyMesh mesh;
    // Only the first word of "g a extra" reaches the callback. The bare "g" does not call it and
    // leaves section 1 in force, which gives the sections 0, 1, 1, 2.
    ASSERT_TRUE(parse(mesh, "v 0 0 0\nf 1 1 1\ng a extra\nf 1 1 1\ng\nf 1 1 1\ng b\np 1\n", options).ok());
    EXPECT_EQ(names, std::vector<std::string>({"a", "b"}));
    ASSERT_EQ(mesh.polygonCount(), 4);
    const int32_t sections[] = {0, 1, 1, 2};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(mesh.polygon(i).section, sections[i]) << i;
    PolyMesh strict;
    ASSERT_TRUE(parse(strict, "v 0 0 0\ng a\nf 1 1 1\n").ok());
    // Without a callback a group line is accepted but changes no section.
    EXPECT_EQ(strict.polygon(0).section, -1);
}

TEST(ObjReader, ReadsAThirdPartyBox) {
    PolyMesh mesh;
    ASSERT_TRUE(readObjFile(mesh, (std::string(QX_TEST_DATA) + "/modelio/obj/box.obj").c_str()).ok());
    EXPECT_EQ(mesh.vertexCount(), 8);
    ASSERT_EQ(mesh.polygonCount(), 6);
    EXPECT_EQ(vertexList(mesh, 0), std::vector<int32_t>({3, 2, 1, 0}));
    for (int32_t i = 0; i < 6; ++i) EXPECT_FALSE(mesh.isPolygonDegenerate(i, 1e-5));
}

TEST(ObjReader, MissingFileCannotBeOpened) {
    PolyMesh mesh;
    EXPECT_EQ(readObjFile(mesh, "/nonexistent/qx/none.obj").code(), ReadCode::kCannotOpen);
    EXPECT_STREQ(readObjFile(mesh, "/nonexistent/qx/none.obj").text(),
                 "/nonexistent/qx/none.obj cannot be opened as a regular file.");
    EXPECT_EQ(readObjFile(mesh, nullptr).code(), ReadCode::kCannotOpen);
}

// Every polygon as its kind, section and three lists, for comparing two reads.
std::vector<std::vector<int32_t>> polygonsOf(const PolyMesh& mesh) {
    // Each list is preceded by 1 or 0 for present or absent. Without that mark, a polygon with
    // only UVs and one with only normals would give the same row if their numbers agreed.
    std::vector<std::vector<int32_t>> out;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        std::vector<int32_t> row{p.kind(), p.section, p.count()};
        for (const int32_t* list : {p.vertexList(), p.uvList(), p.normalList()}) {
            row.push_back(list != nullptr ? 1 : 0);
            if (list != nullptr) row.insert(row.end(), list, list + p.count());
        }
        out.push_back(std::move(row));
    }
    return out;
}

TEST(ObjReader, AFileReadInPiecesReadsAsItsWholeText) {
    // Elements continued over lines at every distance from the piece ends, CR LF and CR line ends, groups, and one
    // line longer than a piece, so that pieces end everywhere a piece may.
    std::string text = "g first\n";
    // The numbers grow from one digit to four, so the line lengths vary and the piece ends fall at
    // different places within the lines.
    for (int32_t i = 0; i < 2000; ++i) text += "v " + std::to_string(i) + " " + std::to_string(i % 7) + " 0\r\n";
    text += "vt 0 0\rvt 1 0\rvt 1 1\r";
    // The last triangle starts at 1997, which makes 1997 faces; the long line record below brings
    // the polygons to 1998.
    for (int32_t i = 1; i + 3 <= 2000; ++i) {
        if (i % 500 == 0) text += "g part" + std::to_string(i) + "\n";
        // Every third face is spread over three lines joined by backslashes. A strict read refuses
        // such a face, so both reads below are lenient.
        if (i % 3 == 0)
            text += "f " + std::to_string(i) + "/1 \\\n" + std::to_string(i + 1) + "/2 \\\n" + std::to_string(i + 2) +
                    "/3\n";
        else
            text += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    }
    text += "l";
    // The 1500 references take more than 6000 characters, so this single line cannot fit in one
    // piece of 4096.
    for (int32_t i = 1; i <= 1500; ++i) text += " " + std::to_string(i);
    text += "\n";
    const std::string path = ::testing::TempDir() + "qx-obj-pieces.obj";
    {
        // Binary mode keeps the mixed line ends as they are; a text mode that translated them
        // would change what is tested.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
        ASSERT_EQ(std::fclose(f), 0);
    }
    // The callback holds a reference to the names, so the vector passed in must outlive the read
    // that uses the options.
    auto withGroups = [](std::vector<std::string>& names) {
        ObjReadOptions options = lenient();
        options.section = 0;
        options.group = [&names](std::string_view name) {
            names.emplace_back(name);
            return static_cast<int32_t>(names.size());
        };
        return options;
    };
    std::vector<std::string> wholeGroups, pieceGroups;
    PolyMesh whole, pieces;
    ASSERT_TRUE(parse(whole, text, withGroups(wholeGroups)).ok());
    ObjRecordCounts counted;
    // The last argument sets the piece size to 4096. The callback before it hands over the record
    // counts, which are kept for comparison with a count over the whole text.
    ASSERT_TRUE(
        readObjFileInPieces(
            pieces, path.c_str(), withGroups(pieceGroups), [&counted](const ObjRecordCounts& c) { counted = c; }, 4096)
            .ok());
    std::remove(path.c_str());
    const ObjRecordCounts expected = countObjRecords(text);
    EXPECT_EQ(counted.vertices, expected.vertices);
    EXPECT_EQ(counted.elements, expected.elements);
    EXPECT_EQ(pieces.vertexCount(), whole.vertexCount());
    EXPECT_EQ(pieces.uvCount(), whole.uvCount());
    // Equal lists show that no group line was lost or reported twice where one piece ends and the
    // next begins.
    EXPECT_EQ(pieceGroups, wholeGroups);
    // Pinning the number keeps the comparison below from passing on two reads that both lost
    // polygons.
    ASSERT_EQ(whole.polygonCount(), 1998);
    EXPECT_EQ(polygonsOf(pieces), polygonsOf(whole));
}

TEST(ObjReader, AFileReadInPiecesThatCannotBeOpenedSaysSo) {
    PolyMesh mesh;
    EXPECT_EQ(readObjFileInPieces(mesh, "/nonexistent/qx/none.obj", lenient(), nullptr).code(), ReadCode::kCannotOpen);
    // The temporary folder exists but is not a regular file, so it must be refused like a missing
    // one.
    EXPECT_EQ(readObjFileInPieces(mesh, ::testing::TempDir().c_str(), lenient(), nullptr).code(),
              ReadCode::kCannotOpen);
}

} // namespace
} // namespace qx
