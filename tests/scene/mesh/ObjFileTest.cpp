/*
 * Checks that a PolyMesh written as OBJ text comes back the same from a file, and that a failed
 * export or read is reported. Most cases build a mesh in memory, write it, read it into a second
 * mesh and compare the formatted text of both, so that text is the measure of equality. The rest
 * cover paths that are not regular files, values OBJ cannot carry, a write cut off half-way, and
 * how vertices are chosen and numbered.
 */
#include "scene/mesh/ObjFile.h"

#include "scene/mesh/PolyMesh.h"
#include "tests/support/EachCase.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

// The process id keeps test processes that run at the same time out of each other's files. Within
// one process only the name tells two paths apart.
std::string tempPath(const char* name) {
    return ::testing::TempDir() + "qx_objfile_" + std::to_string(::getpid()) + "_" + name;
}

// Builds one mesh that needs all the corner forms: vertex with UV and normal, with normal only,
// with UV only, and vertex alone. The quad comes first and uses indices 0 to 3 in order, so
// numbering by first use gives each vertex its index plus one in the file.
void mixedMesh(PolyMesh& mesh) {
    for (int32_t i = 0; i < 4; ++i) {
        mesh.addVertex(Vector3(i, i * 0.5, -i));
        mesh.addUV(Vector3(0.25 * i, 1 - 0.25 * i, 0));
        // The normals alternate between (0, 0, 1) for even i and (0, 1, 0) for odd i.
        mesh.addNormal(Vector3(0, i % 2, 1 - i % 2));
    }
    const int32_t quad[4] = {0, 1, 2, 3}, tri[3] = {3, 2, 1}, seg[2] = {0, 3}, dot[1] = {2};
    mesh.addPolygon(kPolygonFace, 0, 4, quad, 4, quad, 4, quad);
    mesh.addPolygon(kPolygonFace, 1, 3, tri, 0, nullptr, 3, tri);
    mesh.addPolygon(kPolygonFace, 2, 3, tri, 3, tri, 0, nullptr);
    mesh.addPolygon(kPolygonLine, -1, 2, seg, 0, nullptr, 0, nullptr);
    mesh.addPolygon(kPolygonPoint, -1, 1, dot, 0, nullptr, 0, nullptr);
}

// The file's text, or "(not writable)".
std::string objText(const PolyMesh& mesh) {
    std::string text;
    return formatMeshObj(mesh, text) == 0 ? text : "(not writable)";
}

TEST(ObjFile, WritesEveryCornerForm) {
    PolyMesh mesh;
    mixedMesh(mesh);
    std::string text = objText(mesh);
    // These two lines belong to i = 3: the vertex is (3, 1.5, -3) and the UV is (0.75, 1 - 0.75,
    // 0).
    EXPECT_NE(text.find("v 3.000000 1.500000 -3.000000\n"), std::string::npos);
    EXPECT_NE(text.find("vt 0.750000 0.250000 0.000000\n"), std::string::npos);
    // One string for all five records also checks that they follow each other in polygon order
    // with nothing between them. A missing UV leaves two slashes, as in 4//4, while a missing
    // normal leaves no slash behind.
    EXPECT_NE(text.find("\nf 1/1/1 2/2/2 3/3/3 4/4/4\nf 4//4 3//3 2//2\nf 4/4 3/3 2/2\nl 1 4\np 3\n"),
              std::string::npos)
        << text;
}

TEST(ObjFile, WriteReadWriteIsByteIdentical) {
    const std::string path = tempPath("mixed.obj");
    PolyMesh mesh;
    mixedMesh(mesh);
    ASSERT_EQ(writeMeshObj(mesh, path.c_str()), 0);
    PolyMesh back;
    ASSERT_TRUE(readMeshObj(back, path.c_str()).ok());
    EXPECT_EQ(back.polygonCount(), 5);
    EXPECT_EQ(back.polygon(3).kind(), kPolygonLine);
    // Comparing the text covers coordinates, references and record order in one step, as far as
    // six decimals show them.
    EXPECT_EQ(objText(back), objText(mesh));
    std::remove(path.c_str());
}

TEST(ObjFile, ThirdPartyModelSurvivesTheRoundTrip) {
    PolyMesh mesh;
    ASSERT_TRUE(readMeshObj(mesh, (std::string(QX_TEST_DATA) + "/modelio/obj/WusonOBJ.obj").c_str()).ok());
    // The count is pinned because the round trip alone would not notice polygons lost in the first
    // read: both texts would lack them.
    EXPECT_EQ(mesh.polygonCount(), 3732);
    const std::string path = tempPath("wuson.obj");
    ASSERT_EQ(writeMeshObj(mesh, path.c_str()), 0);
    PolyMesh back;
    ASSERT_TRUE(readMeshObj(back, path.c_str()).ok());
    // Only used vertices are written, so equal counts also mean that each vertex of this model
    // belongs to some polygon.
    EXPECT_EQ(back.vertexCount(), mesh.vertexCount());
    EXPECT_EQ(objText(back), objText(mesh));
    std::remove(path.c_str());
}

TEST(ObjFile, ReadsOnlyRegularFiles) {
    const std::string fifo = tempPath("pipe.obj");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a reader
    // that did not look at the file type beforehand could hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string dir = tempPath("folder.obj");
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    // The null device opens without trouble and reads as empty, so only a look at the file type
    // can refuse it. The last path fails because its folder does not exist.
    for (const std::string& path : {fifo, dir, std::string("/dev/null"), std::string("/nonexistent/qx/none.obj")}) {
        PolyMesh mesh;
        EXPECT_EQ(readMeshObj(mesh, path.c_str()).code(), ReadCode::kCannotOpen) << path;
    }
    ::unlink(fifo.c_str());
    ::rmdir(dir.c_str());
}

TEST(ObjFile, HugeCoordinatesAreWrittenWithAllTheirDigits) {
    // 1e57 and more take over 63 characters in six-decimal form: each must be written whole and read back the same.
    PolyMesh mesh;
    // 1e57 has 58 digits before the point; the point and six decimals bring it to 65 characters.
    // The last value is the largest finite double, with 309 digits before the point.
    const double huge[] = {1e57, -1.2345678901234567e100, 1.7976931348623157e308};
    for (double h : huge) mesh.addVertex(Vector3(h, -h, 0.5));
    mesh.addNormal(Vector3(0, 0, 1e60));
    const int32_t tri[3] = {0, 1, 2}, normals[3] = {0, 0, 0};
    mesh.addPolygon(kPolygonFace, 0, 3, tri, 0, nullptr, 3, normals);
    std::string text;
    ASSERT_EQ(formatMeshObj(mesh, text), 0);
    // The digits are the exact value of the double nearest to 1e57, which is why they are not a
    // one followed by zeros.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "v 1000000000000000048346692115553659057528394845890514255872.000000 "
              "-1000000000000000048346692115553659057528394845890514255872.000000 0.500000")
        << "a number cut short";
    const std::string path = tempPath("huge.obj");
    ASSERT_EQ(writeMeshObj(mesh, path.c_str()), 0);
    PolyMesh back;
    ASSERT_TRUE(readMeshObj(back, path.c_str()).ok());
    ASSERT_EQ(back.vertexCount(), 3);
    // Exact equality can be asked for: all the integer digits are in the file, and 0.5 fits in six
    // decimals.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(back.getVertex(i), mesh.getVertex(i)) << i;
    EXPECT_EQ(back.getNormal(0), mesh.getNormal(0));
    EXPECT_EQ(objText(back), text);
    std::remove(path.c_str());
}

TEST(ObjFile, ValuesWithoutAnOBJFormAreAnErrorAndNoFile) {
    const double bad[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    qx::test::eachCase(bad, [&](double value) {
        // The element chooses where the bad value goes: 0 is a vertex, 1 a UV and 2 a normal. The
        // two indices that are not replaced stay 0 and point at good elements of the mixed mesh.
        for (int32_t element = 0; element < 3; ++element) {
            PolyMesh mesh;
            mixedMesh(mesh);
            // A point that uses the value: only what the polygons use is written.
            const Vector3 v(1, value, 2);
            int32_t corner = 0, uv = 0, normal = 0;
            if (element == 0) corner = mesh.addVertex(v);
            if (element == 1) uv = mesh.addUV(v);
            if (element == 2) normal = mesh.addNormal(v);
            mesh.addPolygon(kPolygonPoint, -1, 1, &corner, element == 1 ? 1 : 0, &uv, element == 2 ? 1 : 0, &normal);
            // The old text shows that a failed format empties the string instead of leaving what
            // it held.
            std::string text = "old";
            EXPECT_EQ(formatMeshObj(mesh, text), -1) << element;
            EXPECT_EQ(text, "") << element;
            const std::string path = tempPath("nonfinite.obj");
            // Without this, a file left by an earlier round would make the access check below fail
            // for the wrong reason.
            std::remove(path.c_str());
            EXPECT_EQ(writeMeshObj(mesh, path.c_str()), -1) << element;
            EXPECT_NE(::access(path.c_str(), F_OK), 0) << "a file was left for a failed export";
        }
    });
}

// A write that fails half-way (the process's file size limit standing in for a full disk) leaves the file it was
// to replace as it was, and nothing beside it; a write that succeeds replaces it whole.
TEST(ObjFile, AWriteThatFailsHalfWayKeepsTheFileItWasToReplace) {
    PolyMesh mesh;
    for (int32_t i = 0; i < 400; ++i) {
        // A braced list is evaluated from left to right, so the three vertices are added in corner
        // order.
        const int32_t v[3] = {mesh.addVertex(Vector3(i, 0, 0)), mesh.addVertex(Vector3(i, 1, 0)),
                              mesh.addVertex(Vector3(i, 1, 1))};
        mesh.addPolygon(kPolygonFace, -1, 3, v, 0, nullptr, 0, nullptr);
    }
    std::string whole;
    ASSERT_EQ(formatMeshObj(mesh, whole), 0);
    constexpr rlim_t kLimit = 4096;
    // The 1200 vertex lines take at least 29 bytes each, about 34800 in all, so the limit is
    // reached well before the end of the text.
    ASSERT_GT(whole.size(), 4 * kLimit);
    const std::string path = tempPath("replaced.obj");
    {
        std::ofstream out(path, std::ios::binary);
        out << "v 0 0 0\n";
    }
    {
        // The limit lives only in this block; the later write of the same mesh needs more than
        // 4096 bytes and has to succeed.
        qx::test::FileSizeLimit limit(kLimit);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(writeMeshObj(mesh, path.c_str()), -1);
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "v 0 0 0\n");
    // Nothing else of that name was left in the folder.
    const std::string name = std::filesystem::path(path).filename().string();
    // A leftover is recognised by a name that starts with the target's name and goes on after it,
    // so the target itself does not count.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        const std::string other = entry.path().filename().string();
        EXPECT_FALSE(other != name && other.rfind(name, 0) == 0) << other;
    }
    ASSERT_EQ(writeMeshObj(mesh, path.c_str()), 0);
    std::ifstream again(path, std::ios::binary);
    std::stringstream written;
    written << again.rdbuf();
    EXPECT_EQ(written.str(), whole);
    std::remove(path.c_str());
}

TEST(ObjFile, WriteFailsWhereNoFileCanBeMade) {
    PolyMesh mesh;
    mixedMesh(mesh);
    EXPECT_EQ(writeMeshObj(mesh, "/nonexistent/qx/out.obj"), -1);
    EXPECT_EQ(writeMeshObj(mesh, nullptr), -1);
}

// Only the vertices some polygon uses are written, numbered in the order the polygons first use them.
TEST(ObjFile, WritesTheUsedVerticesInTheOrderOfFirstUse) {
    PolyMesh mesh;
    for (int32_t i = 0; i < 12; ++i) mesh.addVertex(Vector3(i, 0, 0));
    // The order 5, 9, 2 differs from the index order 2, 5, 9, so a writer that sorted by index
    // would be caught.
    const int32_t tri[3] = {5, 9, 2};
    mesh.addPolygon(kPolygonFace, 0, 3, tri, 0, nullptr, 0, nullptr);
    const std::string text = objText(mesh);
    const size_t v5 = text.find("v 5.000000 0.000000 0.000000\n"), v9 = text.find("v 9.000000 0.000000 0.000000\n"),
                 v2 = text.find("v 2.000000 0.000000 0.000000\n");
    ASSERT_NE(v5, std::string::npos) << text;
    ASSERT_NE(v9, std::string::npos) << text;
    ASSERT_NE(v2, std::string::npos) << text;
    EXPECT_LT(v5, v9);
    EXPECT_LT(v9, v2);
    size_t lines = 0;
    // The space after the v keeps vt and vn lines out of the count. A vertex on the very first
    // line has no line feed before it and is counted separately below.
    for (size_t at = text.find("\nv "); at != std::string::npos; at = text.find("\nv ", at + 1)) ++lines;
    if (text.rfind("v ", 0) == 0) ++lines;
    EXPECT_EQ(lines, 3u) << text;
    // The references follow the new numbering: 5 became 1, 9 became 2 and 2 became 3.
    EXPECT_NE(text.find("\nf 1 2 3\n"), std::string::npos) << text;
}

// A file read twice into one mesh gives every polygon twice, each copy over its own vertices; carriage returns
// before the line ends read as line feeds alone, and group, material, smoothing and comment lines change nothing.
TEST(ObjFile, ReadsIntoWhatTheMeshHolds) {
    const std::string plain = "# a comment\ng top\nusemtl red\ns 1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\n"
                              "f 1//1 2//1 3//1\nl 1 3\n";
    std::string crlf;
    for (char c : plain) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {plain, crlf}) {
        const std::string path = tempPath("twice.obj");
        {
            std::ofstream out(path, std::ios::binary);
            out << text;
        }
        PolyMesh mesh;
        ASSERT_TRUE(readMeshObj(mesh, path.c_str()).ok());
        ASSERT_TRUE(readMeshObj(mesh, path.c_str()).ok());
        std::filesystem::remove(path);
        ASSERT_EQ(mesh.vertexCount(), 6);
        ASSERT_EQ(mesh.normalCount(), 2);
        ASSERT_EQ(mesh.polygonCount(), 4);
        // References in the second copy are moved by what the mesh already held: three vertices
        // and one normal, so its face starts at vertex 3 with normal 1. A normal of -1 marks the
        // lines, whose normals are not checked.
        const struct {
            int32_t kind, count, first, normal;
        } want[] = {{kPolygonFace, 3, 0, 0}, {kPolygonLine, 2, 0, -1}, {kPolygonFace, 3, 3, 1}, {kPolygonLine, 2, 3, -1}};
        for (int32_t i = 0; i < 4; ++i) {
            const PolyMesh::Polygon& p = mesh.polygon(i);
            EXPECT_EQ(p.kind(), want[i].kind) << i;
            // The group line in the text does not give the polygons a section; it stays -1.
            EXPECT_EQ(p.section, -1) << i;
            ASSERT_EQ(p.count(), want[i].count) << i;
            EXPECT_EQ(p.vertexList()[0], want[i].first) << i;
            if (want[i].normal >= 0) {
                ASSERT_NE(p.normalList(), nullptr) << i;
                EXPECT_EQ(p.normalList()[0], want[i].normal) << i;
            }
        }
    }
}

} // namespace
} // namespace qx
