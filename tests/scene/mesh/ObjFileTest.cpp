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

std::string tempPath(const char* name) {
    return ::testing::TempDir() + "qx_objfile_" + std::to_string(::getpid()) + "_" + name;
}

void mixedMesh(PolyMesh& mesh) {
    for (int32_t i = 0; i < 4; ++i) {
        mesh.addVertex(Vector3(i, i * 0.5, -i));
        mesh.addUV(Vector3(0.25 * i, 1 - 0.25 * i, 0));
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
    EXPECT_NE(text.find("v 3.000000 1.500000 -3.000000\n"), std::string::npos);
    EXPECT_NE(text.find("vt 0.750000 0.250000 0.000000\n"), std::string::npos);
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
    EXPECT_EQ(back.polygon(3).kind, kPolygonLine);
    EXPECT_EQ(objText(back), objText(mesh));
    std::remove(path.c_str());
}

TEST(ObjFile, ThirdPartyModelSurvivesTheRoundTrip) {
    PolyMesh mesh;
    ASSERT_TRUE(readMeshObj(mesh, (std::string(QX_TEST_DATA) + "/modelio/obj/WusonOBJ.obj").c_str()).ok());
    EXPECT_EQ(mesh.polygonCount(), 3732);
    const std::string path = tempPath("wuson.obj");
    ASSERT_EQ(writeMeshObj(mesh, path.c_str()), 0);
    PolyMesh back;
    ASSERT_TRUE(readMeshObj(back, path.c_str()).ok());
    EXPECT_EQ(back.vertexCount(), mesh.vertexCount());
    EXPECT_EQ(objText(back), objText(mesh));
    std::remove(path.c_str());
}

TEST(ObjFile, ReadsOnlyRegularFiles) {
    const std::string fifo = tempPath("pipe.obj");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string dir = tempPath("folder.obj");
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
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
    const double huge[] = {1e57, -1.2345678901234567e100, 1.7976931348623157e308};
    for (double h : huge) mesh.addVertex(Vector3(h, -h, 0.5));
    mesh.addNormal(Vector3(0, 0, 1e60));
    const int32_t tri[3] = {0, 1, 2};
    mesh.addPolygon(kPolygonFace, 0, 3, tri, 0, nullptr, 0, nullptr);
    std::string text;
    ASSERT_EQ(formatMeshObj(mesh, text), 0);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "v 1000000000000000048346692115553659057528394845890514255872.000000 "
              "-1000000000000000048346692115553659057528394845890514255872.000000 0.500000")
        << "a number cut short";
    const std::string path = tempPath("huge.obj");
    ASSERT_EQ(writeMeshObj(mesh, path.c_str()), 0);
    PolyMesh back;
    ASSERT_TRUE(readMeshObj(back, path.c_str()).ok());
    ASSERT_EQ(back.vertexCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(back.getVertex(i), mesh.getVertex(i)) << i;
    EXPECT_EQ(back.getNormal(0), mesh.getNormal(0));
    EXPECT_EQ(objText(back), text);
    std::remove(path.c_str());
}

TEST(ObjFile, ValuesWithoutAnOBJFormAreAnErrorAndNoFile) {
    const double bad[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    qx::test::eachCase(bad, [&](double value) {
        for (int32_t element = 0; element < 3; ++element) {
            PolyMesh mesh;
            mixedMesh(mesh);
            const Vector3 v(1, value, 2);
            if (element == 0) mesh.addVertex(v);
            if (element == 1) mesh.addUV(v);
            if (element == 2) mesh.addNormal(v);
            std::string text = "old";
            EXPECT_EQ(formatMeshObj(mesh, text), -1) << element;
            EXPECT_EQ(text, "") << element;
            const std::string path = tempPath("nonfinite.obj");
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
        const int32_t v[3] = {mesh.addVertex(Vector3(i, 0, 0)), mesh.addVertex(Vector3(i, 1, 0)),
                              mesh.addVertex(Vector3(i, 1, 1))};
        mesh.addPolygon(kPolygonFace, -1, 3, v, 0, nullptr, 0, nullptr);
    }
    std::string whole;
    ASSERT_EQ(formatMeshObj(mesh, whole), 0);
    constexpr rlim_t kLimit = 4096;
    ASSERT_GT(whole.size(), 4 * kLimit);
    const std::string path = tempPath("replaced.obj");
    {
        std::ofstream out(path, std::ios::binary);
        out << "v 0 0 0\n";
    }
    {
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

} // namespace
} // namespace qx
