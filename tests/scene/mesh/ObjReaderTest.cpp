#include "scene/mesh/ObjFaceReader.h"
#include "scene/mesh/PolyMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

int32_t parse(PolyMesh& mesh, const std::string& text) {
    return parseObjFaces(mesh, text.data(), text.size());
}

std::vector<int32_t> vertexList(const PolyMesh& mesh, int32_t i) {
    const PolyMesh::Polygon& p = mesh.polygon(i);
    return std::vector<int32_t>(p.vertexList, p.vertexList + p.count);
}

TEST(ObjFaceReader, ReadsPositionsAndFaceRecords) {
    PolyMesh mesh;
    ASSERT_EQ(parse(mesh, "# two faces\n"
                          "v 0 0 1\nv 10 0 2\nv 10 10 3\nv 0 10 4\r\n"
                          "vt 0 0\nvt 1 0\nvt 1 1\n"
                          "vn 0 0 1\n"
                          "g part\nusemtl gold\n"
                          "f 1/1/1 2/2/1 3/3/1\n"
                          "f -4 -2 -1\n"
                          "l 1 2\n"
                          "p 4\n"),
              kObjOk);
    EXPECT_EQ(mesh.vertexCount(), 4);
    EXPECT_EQ(mesh.uvCount(), 3);
    EXPECT_EQ(mesh.normalCount(), 1);
    EXPECT_EQ(mesh.getVertex(3), Vector3(0, 10, 4));
    ASSERT_EQ(mesh.polygonCount(), 4);
    EXPECT_EQ(vertexList(mesh, 0), std::vector<int32_t>({0, 1, 2}));
    EXPECT_NE(mesh.polygon(0).uvList, nullptr);
    EXPECT_EQ(vertexList(mesh, 1), std::vector<int32_t>({0, 2, 3}));
    EXPECT_EQ(mesh.polygon(1).uvList, nullptr);
    EXPECT_EQ(mesh.polygon(2).kind, kPolygonLine);
    EXPECT_EQ(mesh.polygon(3).kind, kPolygonPoint);
}

TEST(ObjFaceReader, RefusesIndicesOfElementsNotRead) {
    struct Case {
        const char* text;
        int32_t result;
    } cases[] = {
        {"v 0 0 0\nf 1 2 1\n", kObjBadIndex},    // vertex 2 does not exist yet
        {"v 0 0 0\nf 0 1 1\n", kObjBadIndex},    // OBJ counts from 1
        {"v 0 0 0\nf -2 1 1\n", kObjBadIndex},   // relative index before the first vertex
        {"v 0 0 0\nf 1/1 1 1\n", kObjBadIndex},  // no texture vertex read
        {"v 0 0 0\nf 1//9 1 1\n", kObjBadIndex}, // no normal read
        {"v 0 0 0\nf 1x 1 1\n", kObjBadIndex},   // not a number
        {"v 0 zero 0\n", kObjBadNumber},
        {"v 1 2\n", kObjBadNumber},
        {"v 0 0 0\nf 99999999999 1 1\n", kObjBadIndex},
        // Numbers without a finite value must not reach the mesh.
        {"v 1e400 0 0\n", kObjBadNumber},
        {"v 0 -1e400 0\n", kObjBadNumber},
        {"v nan 0 0\n", kObjBadNumber},
        {"vt 0 inf\n", kObjBadNumber},
        {"vn 0 0 -INF\n", kObjBadNumber},
        {"vn NaN 0 1\n", kObjBadNumber},
        {"v 1e308 -1e308 1e-400\n", kObjOk}, // the largest finite numbers, and one too small that reads as 0
        {"", kObjOk},
    };
    for (const Case& c : cases) {
        PolyMesh mesh;
        EXPECT_EQ(parse(mesh, c.text), c.result) << c.text;
    }
}

TEST(ObjFaceReader, ReadsAThirdPartyBox) {
    PolyMesh mesh;
    ASSERT_EQ(readObjFaces(mesh, (std::string(QX_TEST_DATA) + "/modelio/obj/box.obj").c_str()), kObjOk);
    EXPECT_EQ(mesh.vertexCount(), 8);
    ASSERT_EQ(mesh.polygonCount(), 6);
    EXPECT_EQ(vertexList(mesh, 0), std::vector<int32_t>({3, 2, 1, 0}));
    for (int32_t i = 0; i < 6; ++i) EXPECT_FALSE(mesh.isPolygonDegenerate(i, 1e-5));
}

TEST(ObjFaceReader, MissingFileCannotBeOpened) {
    PolyMesh mesh;
    EXPECT_EQ(readObjFaces(mesh, "/nonexistent/qx/none.obj"), kObjCannotOpen);
    EXPECT_EQ(readObjFaces(mesh, nullptr), kObjCannotOpen);
}

} // namespace
} // namespace qx
