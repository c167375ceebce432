#include "scene/mesh/ObjFile.h"

#include "scene/mesh/ObjFaceReader.h"
#include "scene/mesh/PolyMesh.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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

TEST(ObjFile, WritesEveryCornerForm) {
    PolyMesh mesh;
    mixedMesh(mesh);
    std::string text = formatMeshObj(mesh);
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
    ASSERT_EQ(readMeshObj(back, path.c_str()), 0);
    EXPECT_EQ(back.polygonCount(), 5);
    EXPECT_EQ(back.polygon(3).kind, kPolygonLine);
    EXPECT_EQ(formatMeshObj(back), formatMeshObj(mesh));
    std::remove(path.c_str());
}

TEST(ObjFile, ThirdPartyModelSurvivesTheRoundTrip) {
    PolyMesh mesh;
    ASSERT_EQ(readMeshObj(mesh, QX_TEST_DATA "/assimp/WusonOBJ.obj"), 0);
    EXPECT_EQ(mesh.polygonCount(), 3732);
    const std::string path = tempPath("wuson.obj");
    ASSERT_EQ(writeMeshObj(mesh, path.c_str()), 0);
    PolyMesh back;
    ASSERT_EQ(readMeshObj(back, path.c_str()), 0);
    EXPECT_EQ(back.vertexCount(), mesh.vertexCount());
    EXPECT_EQ(formatMeshObj(back), formatMeshObj(mesh));
    std::remove(path.c_str());
}

TEST(ObjFile, ReadsOnlyRegularFiles) {
    const std::string fifo = tempPath("pipe.obj");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string dir = tempPath("folder.obj");
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    for (const std::string& path : {fifo, dir, std::string("/dev/null"), std::string("/nonexistent/qx/none.obj")}) {
        PolyMesh mesh;
        EXPECT_EQ(readMeshObj(mesh, path.c_str()), kObjCannotOpen) << path;
    }
    ::unlink(fifo.c_str());
    ::rmdir(dir.c_str());
}

TEST(ObjFile, WriteFailsWhereNoFileCanBeMade) {
    PolyMesh mesh;
    mixedMesh(mesh);
    EXPECT_EQ(writeMeshObj(mesh, "/nonexistent/qx/out.obj"), -1);
    EXPECT_EQ(writeMeshObj(mesh, nullptr), -1);
}

} // namespace
} // namespace qx
